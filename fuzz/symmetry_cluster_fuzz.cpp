// The symmetry searches on symmetric clusters of 48 to 400 atoms (150 for symsearch_) built from
// the input: orbits of a few seed atoms under a point group (cubic, icosahedral, axial or none), a
// few atoms moved a little, the whole turned and shifted. Clusters that size take the fast paths
// (grid index, k-d tree, kept verdicts and permutations). In the refusing modes one allocation of the
// call, chosen by the input, throws std::bad_alloc, or that one and every k-th after it: the call must
// then answer exactly as without the failures (symsearch_ may also refuse as documented when its
// scratch is refused).
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "corvin/symmetry.h"
#include "fuzz_input.h"
#include "harness.h"

namespace {

// Allocation counting and refusal: every allocation of the target goes through malloc and free.
long allocations = 0;  // counted from the last reset
long refuseAt = -1;    // the first allocation to refuse (0-based, from the reset); -1 for none
long refuseEvery = 0;  // then every refuseEvery-th one after it; 0 for that one alone

void* allocate(std::size_t size) {
  const long k = allocations++;
  if (refuseAt >= 0 && (k == refuseAt || (refuseEvery > 0 && k > refuseAt && (k - refuseAt) % refuseEvery == 0))) {
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* allocateNoThrow(std::size_t size) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using corvin::fuzz::FuzzInput;
using Mat = std::array<double, 9>;  // row-major, acting on column vectors
using Vec = std::array<double, 3>;

constexpr int kMinAtoms = 48;
constexpr int kMaxAtoms = 400;
// symsearch_ runs up to 189 searches: its clusters stay smaller, so that a run (twice in the
// refusing mode) keeps well inside the fuzzer's time limit under the sanitizers.
constexpr int kMaxLadderAtoms = 150;
constexpr int kMaxOperations = 48;
constexpr double kPi = 3.14159265358979323846;

Mat multiply(const Mat& a, const Mat& b) {
  Mat c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[3 * i + j] += a[3 * i + k] * b[3 * k + j];
  return c;
}

Vec apply(const Mat& a, const Vec& x) {
  return {a[0] * x[0] + a[1] * x[1] + a[2] * x[2], a[3] * x[0] + a[4] * x[1] + a[5] * x[2],
          a[6] * x[0] + a[7] * x[1] + a[8] * x[2]};
}

// Turn by angle about axis; improper: followed by the reflection in the plane normal to the axis.
Mat turn(Vec axis, double angle, bool improper = false) {
  const double n = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  for (double& a : axis) a /= n;
  const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
  const double x = axis[0], y = axis[1], z = axis[2];
  Mat r{t * x * x + c,     t * x * y - s * z, t * x * z + s * y, t * x * y + s * z, t * y * y + c,
        t * y * z - s * x, t * x * z - s * y, t * y * z + s * x, t * z * z + c};
  if (improper) {
    const Mat mirror{1 - 2 * x * x, -2 * x * y, -2 * x * z, -2 * x * y, 1 - 2 * y * y,
                     -2 * y * z,    -2 * x * z, -2 * y * z, 1 - 2 * z * z};
    r = multiply(mirror, r);
  }
  return r;
}

const Mat kInversion{-1, 0, 0, 0, -1, 0, 0, 0, -1};

bool close(const Mat& a, const Mat& b) {
  for (int k = 0; k < 9; ++k)
    if (std::fabs(a[k] - b[k]) > 1e-9) return false;
  return true;
}

// Every product of the generators (at most 120).
std::vector<Mat> closure(const std::vector<Mat>& generators) {
  std::vector<Mat> group{Mat{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  for (std::size_t i = 0; i < group.size() && group.size() < 120; ++i) {
    for (const Mat& g : generators) {
      const Mat p = multiply(g, group[i]);
      bool known = false;
      for (const Mat& h : group) known = known || close(h, p);
      if (!known) group.push_back(p);
    }
  }
  return group;
}

std::vector<Mat> groupOf(int kind) {
  const double phi = (1.0 + std::sqrt(5.0)) / 2.0;
  const Vec z{0, 0, 1}, x{1, 0, 0}, body{1, 1, 1};
  switch (kind) {
    case 0: return closure({turn(z, kPi / 2), turn(body, 2 * kPi / 3), kInversion});                // Oh
    case 1: return closure({turn(z, kPi / 2, true), turn(body, 2 * kPi / 3)});                       // Td
    case 2: return closure({turn({0, 1, phi}, 2 * kPi / 5), turn(body, 2 * kPi / 3), kInversion});   // Ih
    case 3: return closure({turn(z, kPi / 3), turn(x, kPi), turn(z, 0, true)});                      // D6h
    case 4: return closure({turn(z, kPi / 4, true), turn(x, kPi)});                                  // D4d
    case 5: return closure({turn(z, kPi / 3, true), turn(x, kPi)});                                  // D3d
    case 6: return closure({turn(z, 2 * kPi / 5), turn({0, 1, 0}, 0, true)});                        // C5v
    case 7: return closure({turn(z, kPi / 2), turn(body, 2 * kPi / 3)});                             // O
    case 8: return closure({turn(z, kPi), turn(body, 2 * kPi / 3), kInversion});                     // Th
    default: return closure({});                                                                     // C1
  }
}

struct Cluster {
  std::vector<double> xyz;
  std::vector<int> types;
  int atoms() const { return static_cast<int>(types.size()); }
};

double coordinate(FuzzInput& in) {
  const auto v = static_cast<std::int16_t>(in.byte() | (in.byte() << 8));
  return v / 1000.0;
}

void addOrbit(Cluster& c, const std::vector<Mat>& group, const Vec& seed, int type, int most) {
  const std::size_t first = c.types.size();
  for (const Mat& g : group) {
    if (c.atoms() >= most) return;
    const Vec p = apply(g, seed);
    bool known = false;
    for (std::size_t i = first; i < c.types.size() && !known; ++i) {
      known = std::fabs(c.xyz[3 * i] - p[0]) + std::fabs(c.xyz[3 * i + 1] - p[1]) + std::fabs(c.xyz[3 * i + 2] - p[2]) <
              1e-9;
    }
    if (known) continue;
    c.xyz.insert(c.xyz.end(), p.begin(), p.end());
    c.types.push_back(type);
  }
}

Cluster cluster(FuzzInput& in, int most) {
  const std::vector<Mat> group = groupOf(in.pick(0, 9));
  struct Seed {
    Vec at;
    int type;
  };
  std::vector<Seed> seeds(static_cast<std::size_t>(in.pick(1, 6)));
  for (Seed& s : seeds) {
    s.type = in.pick(1, 3);
    for (double& v : s.at) v = coordinate(in);
  }
  // The seeds' orbits, then their copies on growing shells until the cluster is large enough.
  Cluster c;
  for (int shell = 0; c.atoms() < kMinAtoms && shell < 64; ++shell) {
    const double scale = 1.0 + 0.37 * shell;
    for (const Seed& s : seeds) {
      Vec at = s.at;
      if (shell > 0) {
        for (int k = 0; k < 3; ++k) at[k] = at[k] * scale + 0.61 * shell * (k + 1);
      }
      addOrbit(c, group, at, s.type, most);
    }
  }
  // A few atoms moved a little, so that the ladder finds more than the exact group.
  for (int k = in.pick(0, 3); k > 0; --k) {
    const int atom = in.pick(0, 255) % c.atoms();
    c.xyz[static_cast<std::size_t>(3 * atom + in.pick(0, 2))] += (in.pick(0, 255) - 128) * 1e-5;
  }
  const Mat turned = multiply(turn({1, 0, 0}, in.pick(0, 255) * kPi / 128),
                              turn({0.3, 1, 0.2}, in.pick(0, 255) * kPi / 128));
  const Vec shift{coordinate(in), coordinate(in), coordinate(in)};
  for (int i = 0; i < c.atoms(); ++i) {
    const Vec p = apply(turned, {c.xyz[3 * i], c.xyz[3 * i + 1], c.xyz[3 * i + 2]});
    for (int k = 0; k < 3; ++k) c.xyz[static_cast<std::size_t>(3 * i + k)] = p[static_cast<std::size_t>(k)] + shift[k];
  }
  return c;
}

// Everything one call writes, with the caller's arrays made before the allocations are counted.
struct Answer {
  int entry = 0;
  int found = -7, nops = -7, nuniq = -7, ndof = -7, nopsA = -7, nuniqA = -7, ndofA = -7, norder = -7, status = -7;
  char grp[4] = {'?', '?', '?', '?'};
  char grpA[4] = {'?', '?', '?', '?'};
  double rms = -7, dev = -7, tol = 0;
  std::vector<double> xyzA, work, symops;
  std::vector<int> atmperm;
  std::array<double, 9> R{};

  explicit Answer(int atoms)
      : xyzA(3 * static_cast<std::size_t>(atoms), -7.0), work(3 * static_cast<std::size_t>(atoms), -7.0),
        symops(9 * kMaxOperations, -7.0), atmperm(static_cast<std::size_t>(kMaxOperations) * atoms, -7) {}

  bool same(const Answer& o) const {
    const auto bits = [](const std::vector<double>& a, const std::vector<double>& b) {
      return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
    };
    return found == o.found && nops == o.nops && nuniq == o.nuniq && ndof == o.ndof && nopsA == o.nopsA &&
           nuniqA == o.nuniqA && ndofA == o.ndofA && norder == o.norder && status == o.status &&
           std::memcmp(grp, o.grp, 4) == 0 && std::memcmp(grpA, o.grpA, 4) == 0 &&
           std::memcmp(&rms, &o.rms, sizeof rms) == 0 && std::memcmp(&dev, &o.dev, sizeof dev) == 0 &&
           std::memcmp(&tol, &o.tol, sizeof tol) == 0 && bits(xyzA, o.xyzA) && bits(work, o.work) &&
           bits(symops, o.symops) && atmperm == o.atmperm && std::memcmp(R.data(), o.R.data(), sizeof R) == 0;
  }
};

void call(const Cluster& c, Answer& a) {
  const int n = c.atoms(), on = 1;
  a.tol = 1e-4;
  switch (a.entry) {
    case 0:
      a.found = symsearch_(n, c.types.data(), c.xyz.data(), a.grp, &a.nops, &a.nuniq, &a.ndof, a.xyzA.data(), a.grpA,
                           &a.nopsA, &a.nuniqA, &a.ndofA, &a.rms, &a.dev);
      break;
    case 1:
      symtry_(&n, c.types.data(), c.xyz.data(), a.grp, &a.norder, a.work.data(), a.R.data(), &a.nops,
              a.atmperm.data(), a.symops.data(), &a.tol, &on, &on, 3);
      break;
    case 2:
      symtryq_(&n, c.types.data(), c.xyz.data(), a.grp, &a.norder, a.work.data(), a.R.data(), &a.nops,
               a.atmperm.data(), a.symops.data(), &a.tol, &on, &on, &a.status, 3);
      break;
    default:
      symaxs_(&n, c.types.data(), c.xyz.data(), a.work.data(), a.R.data(), a.grp, &a.norder, &a.tol, &on, &on, 3);
      break;
  }
}

void checkRanges(const Cluster& c, const Answer& a) {
  const int n = c.atoms();
  if (a.entry == 0) {
    FUZZ_CHECK(a.found == 0 || a.found == 1);
    FUZZ_CHECK(std::memchr(a.grp, '\0', 4) != nullptr);
    FUZZ_CHECK(a.nops >= 1 && a.nops <= kMaxOperations);
    FUZZ_CHECK(a.nuniq >= 1 && a.nuniq <= n);
    if (a.found == 1) FUZZ_CHECK(a.nopsA >= 1 && a.nopsA <= kMaxOperations && a.nuniqA >= 1 && a.nuniqA <= n);
    return;
  }
  if (a.entry == 3) return;
  FUZZ_CHECK(a.nops >= 1 && a.nops <= kMaxOperations);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < a.nops; ++k) {
      const int image = a.atmperm[static_cast<std::size_t>(k + kMaxOperations * i)];
      FUZZ_CHECK(image >= 1 && image <= n);  // incomplete operations were removed
    }
}

// The refusal symsearch_ documents for scratch it cannot have.
bool documentedRefusal(const Cluster& c, const Answer& a) {
  return a.entry == 0 && a.found == 0 && std::memcmp(a.grp, "C1 ", 4) == 0 && a.nops == 1 && a.nuniq == c.atoms() &&
         a.ndof == 3 * c.atoms() - 6;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 256) return 0;
  FuzzInput in(data, size);
  const int entry = in.pick(0, 3);
  const int refusing = in.pick(0, 2);  // none, one allocation, or one and every k-th after it
  const long which = in.pick(0, 255) | (in.pick(0, 255) << 8);
  const long every = refusing == 2 ? in.pick(2, 65) : 0;
  const Cluster c = cluster(in, entry == 0 ? kMaxLadderAtoms : kMaxAtoms);
  FUZZ_CHECK(c.atoms() >= kMinAtoms && c.atoms() <= kMaxAtoms);

  Answer clean(c.atoms());
  clean.entry = entry;
  allocations = 0;
  call(c, clean);
  const long made = allocations;
  checkRanges(c, clean);
  if (refusing == 0 || made == 0) return 0;

  Answer refused(c.atoms());
  refused.entry = entry;
  allocations = 0;
  refuseAt = which % made;
  refuseEvery = every;
  call(c, refused);
  refuseAt = -1;
  refuseEvery = 0;
  FUZZ_CHECK(refused.same(clean) || documentedRefusal(c, refused));
  return 0;
}
