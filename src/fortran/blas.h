// The Fortran BLAS and LAPACK routines the library calls, with the standard calling convention:
// every argument by reference, 32-bit integers, column-major arrays. Character arguments carry a
// hidden length after the last ordinary argument, as gfortran passes it.
#pragma once

#include <cstddef>

extern "C" {
void dcopy_(const int* n, const double* x, const int* incx, double* y, const int* incy);
double ddot_(const int* n, const double* x, const int* incx, const double* y, const int* incy);
double dnrm2_(const int* n, const double* x, const int* incx);
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
            const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
            const double* beta, double* c, const int* ldc, std::size_t transa_len,
            std::size_t transb_len);
void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b,
            const int* ldb, int* info);
}
