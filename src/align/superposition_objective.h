// The superposition objective: how well n moving centres, turned by R = Rx(a) Ry(b) Rz(c) and
// shifted by t, lie on their reference centres, with its exact gradient and Hessian over
// p = (a, b, c, tx, ty, tz).
#pragma once

#include "corvin/pharm.h"

namespace corvin {

// A centre's reach: u = (kRadiusScale r)^2; it is matched while its squared distance is within
// kMatchedWithin u. The bound on the matched count reads the same two numbers.
constexpr double kRadiusScale = 0.6;
constexpr double kMatchedWithin = 3.0;

// Centre classes written into SuperRProblem::flags.
constexpr unsigned char kCentreMatched = 0;  // D <= 3u
constexpr unsigned char kCentreNear = 1;     // 3u < D <= 12u
constexpr unsigned char kCentreFar = 2;      // D > 12u

// Request words (only the three lowest bits count): the value and unmatched count only, also the
// gradient, also the Hessian.
constexpr int kRequestValue = 0;
constexpr int kRequestGradient = 1;
constexpr int kRequestHessian = 2;

// The shape of the objective as the line search calls it back: (n, p, result pair, gradient,
// Hessian, two unused pointers, request, unused pointer, problem).
using SuperRObjectiveFn = void (*)(const int* n, const double* p, double* result, double* grad,
                                   double* hess, void* unused1, void* unused2, const int* request,
                                   void* unused3, const SuperRProblem* problem);

// Evaluates the objective for the parameters p (six doubles; NULL takes the moving centres as they
// stand). result[0] receives the value, result[1] the number of centres not matched. grad (six) is
// written when the request asks for it and hess (36, element 6k + l, symmetric) when it asks for the
// Hessian; both may be NULL otherwise. Writes each centre's class into problem->flags unless NULL.
// n and the unused pointers are not read.
void superRObjective(const int* n, const double* p, double* result, double* grad, double* hess,
                     void* unused1, void* unused2, const int* request, void* unused3,
                     const SuperRProblem* problem);

}  // namespace corvin
