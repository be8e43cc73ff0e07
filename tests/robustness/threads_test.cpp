// Independent calls on separate threads: each thread runs every family on data of its own while the
// others run, and must get, byte for byte, what the same calls give when that thread runs alone
// (results and the text it receives through the channel, which includes the per-thread alignment
// call counter). The channel's callback is one for the process; this one is thread-safe because it
// appends to a buffer of the calling thread.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "clusters.h"
#include "corvin/output.h"
#include "corvin/pharm.h"
#include "corvin/symmetry.h"
#include "corvin/thermo.h"
#include "output/channel.h"
#include "support/pharm_fixtures.h"

namespace corvin {
namespace {

thread_local std::string received;

int appendToThisThread(const char* text) {
  received += text;
  return 0;
}

// Raw bytes of every result, in order.
class Record {
 public:
  template <class T>
  void add(const T& v) {
    bytes_.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  template <class T>
  void add(const std::vector<T>& v) {
    bytes_.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
  }
  void text(const char* s, std::size_t n) { bytes_.append(s, n); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// A turn by angle a about an axis in the xz plane, and a shift: the data of thread t.
std::array<double, 3> moved(const double* x, double a, double shift) {
  const double c = std::cos(a), s = std::sin(a);
  const double y = c * x[1] - s * x[2], z = s * x[1] + c * x[2];
  return {c * x[0] - s * y + shift, s * x[0] + c * y, z - shift};
}

bench::Cluster turned(const bench::Cluster& in, double a, double shift) {
  bench::Cluster out = in;
  for (int i = 0; i < in.atoms(); ++i) {
    const auto p = moved(in.xyz.data() + 3 * i, a, shift);
    std::copy(p.begin(), p.end(), out.xyz.begin() + 3 * i);
  }
  return out;
}

void symmetryCalls(int t, Record& r) {
  // A ring stack of 60 atoms (the grid index serves it) with one atom moved, so that the ladder
  // climbs; a rock-salt cube for the exact search.
  bench::Cluster stack = turned(bench::ringStack(10), 0.3 + 0.1 * t, 0.5 * t);
  stack.xyz[0] += 0.002 * (t + 1);
  std::vector<double> xyzA(stack.xyz.size());
  char grp[4], grpA[4];
  int nops, nuniq, ndof, nopsA, nuniqA, ndofA;
  double rms = 0, dev = 0;
  r.add(symsearch_(stack.atoms(), stack.types.data(), stack.xyz.data(), grp, &nops, &nuniq, &ndof, xyzA.data(),
                   grpA, &nopsA, &nuniqA, &ndofA, &rms, &dev));
  r.text(grp, 4);
  r.text(grpA, 4);
  for (int v : {nops, nuniq, ndof, nopsA, nuniqA, ndofA}) r.add(v);
  r.add(rms);
  r.add(dev);
  r.add(xyzA);

  const bench::Cluster cube = turned(bench::rockSaltCube(3 + (t % 2) * 2), 0.2 * t, 1.0);
  const int n = cube.atoms(), on = 1;
  const double tol = 1e-4;
  std::vector<double> work(cube.xyz.size()), symops(9 * 48);
  std::vector<int> atmperm(static_cast<std::size_t>(48 * n));
  double R[9];
  char code[3];
  int norder = 0, count = 0;
  symtry_(&n, cube.types.data(), cube.xyz.data(), code, &norder, work.data(), R, &count, atmperm.data(),
          symops.data(), &tol, &on, &on, 3);
  r.text(code, 3);
  r.add(norder);
  r.add(count);
  r.add(work);
  r.add(symops);
  r.add(atmperm);
  r.add(R);
}

void thermochemistryCalls(int t, Record& r) {
  const double freq[3] = {1594.6 + t, 3656.7, 3755.8};
  const double mom[3] = {0.6148, 1.1552 + 0.01 * t, 1.7700};
  double S, H, G, Cv;
  int nLow;
  std::array<ThermoRow, 7> table{};
  r.add(thermoc("C2v", 2, 3, freq, mom, 18.0106, 35.0, 0.5, 0.5, 0.5, 298.15 + t, 1.0, 1.0, &S, &H, &G, &Cv, &nLow,
                table.data()));
  for (double v : {S, H, G, Cv}) r.add(v);
  r.add(nLow);
  r.add(table);
}

void alignmentCalls(int t, Record& r) {
  const double ref[5][3] = {{0, 0, 0}, {1.5, 0, 0}, {0, 1.2, 0.3}, {0.4, -0.7, 1.1}, {-1.0, 0.5, -0.8}};
  std::array<AlignCenter, 5> centres{};
  for (int i = 0; i < 5; ++i) {
    AlignCenter& c = centres[static_cast<std::size_t>(i)];
    c.ian = 6 + i;
    c.type = i == 0 ? 1 : 0;
    const auto m = moved(ref[i], 0.4 + 0.05 * t, 0.3);
    for (int k = 0; k < 3; ++k) {
      c.xyz1[k] = ref[i][k];
      c.xyz2[k] = m[static_cast<std::size_t>(k)] + (i == 3 ? 0.05 * t : 0.0);
    }
  }
  double score = 0, score2 = 0;
  std::array<double, 16> rot{};
  int matched = 0;
  r.add(alignCoords4(5, centres.data(), 0, 3, &score, &score2, rot.data(), &matched, 1));
  r.add(score);
  r.add(score2);
  r.add(rot);
  r.add(matched);

  // The minimiser alone, with its closing trace.
  std::array<double, 15> fixed{}, moving{};
  for (int i = 0; i < 5; ++i) {
    for (int k = 0; k < 3; ++k) {
      fixed[static_cast<std::size_t>(3 * i + k)] = ref[i][k];
      moving[static_cast<std::size_t>(3 * i + k)] = ref[i][k] + (k == 0 ? 0.3 : -0.2) + 0.01 * t;
    }
  }
  const std::array<double, 5> radii = {1, 1, 1, 1, 1};
  std::array<unsigned char, 5> flags{};
  SuperRProblem problem{};
  problem.nPoints = 5;
  problem.fixedXyz = fixed.data();
  problem.movingXyz = moving.data();
  problem.flags = flags.data();
  problem.objMode = 2;
  problem.radii = radii.data();
  SuperRResult result{};
  doSuperR(&problem, &result, 1);
  r.add(result);
  r.add(flags);
}

void matchingCalls(int t, Record& r) {
  using namespace test::cfd;
  const std::vector<CfdCenter> rows = {test::centerRow(kHBA, 0, 0, 0, 0), test::centerRow(kLonePair, 0, 0, 0, 1.2),
                                       test::centerRow(kHphobe, 1, 3, 0, 0), test::centerRow(kHphobe, 2, 0, 4, 0),
                                       test::centerRow(kHphobe, 3, 1, 1, 5, 1, 1, kOkToMiss),
                                       test::centerRow(kExcl, 9, 6, 0, 0)};
  const double pts[6][3] = {{0, 0, 0}, {0, 0, 1.2}, {3, 0, 0}, {0, 4, 0}, {1, 1, 5}, {6.5, 0, 0}};
  const int codes[6] = {kHBA, kLonePair, kHphobeGeneral, kHphobeGeneral, kHphobeGeneral, 17};
  const int groups[6] = {0, 0, 1, 2, 3, 4};
  std::vector<CfdCenter> mol;
  for (int i = 0; i < 6; ++i) {
    const auto p = moved(pts[i], 0.7 + 0.1 * t, 1.0);
    mol.push_back(test::centerRow(codes[i], groups[i], p[0], p[1] + (i == 4 ? 0.1 * t : 0.0), p[2], 1, 1, 0));
  }
  char errbuf[256] = "";
  Pharm* p = getPharm(static_cast<int>(rows.size()), rows.data(), 2, errbuf);
  r.add(p != nullptr);
  if (p == nullptr) return;
  int nMatches = 0;
  r.add(getCfdMatches(p, static_cast<int>(mol.size()), mol.data(), 0, 1, 1, &nMatches, errbuf));
  r.add(nMatches);
  r.text(errbuf, std::strlen(errbuf));
  for (int i = 0; i < nMatches; ++i) {
    double score, dist2, exclVol;
    int matched, mirror;
    std::array<double, 16> rot{};
    std::array<int, 6> assign{};
    r.add(getAlignRotx3(p, i, &score, &dist2, &matched, rot.data(), assign.data(), &exclVol, &mirror));
    for (double v : {score, dist2, exclVol}) r.add(v);
    r.add(matched);
    r.add(mirror);
    r.add(rot);
    r.add(assign);
  }
  releasePharm(p);
}

// The text with the number after each "time " taken out.
std::string withoutTimes(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, 5, "time ") == 0) {
      out += "time";
      i += 5;
      const auto inNumber = [](char c) { return c == ' ' || c == '.' || c == '-' || (c >= '0' && c <= '9'); };
      while (i < text.size() && inNumber(text[i])) ++i;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// Everything thread t does, twice (the second round sees the state the first left), and the text
// it received, without the elapsed times the alignment trace shows.
std::string work(int t) {
  received.clear();
  Record r;
  for (int round = 0; round < 2; ++round) {
    symmetryCalls(t, r);
    thermochemistryCalls(t, r);
    alignmentCalls(t, r);
    matchingCalls(t, r);
  }
  const std::string text = withoutTimes(received);
  r.text(text.data(), text.size());
  return r.bytes();
}

TEST(Threads, IndependentCallsAnswerAsOnOneThread) {
  constexpr int kThreads = 6;
  const AlignOutputCB previous = alignOutputCallback;
  SetAlignOutputCB(&appendToThisThread);  // before any thread starts

  // Each thread's work alone, on a fresh thread (its per-thread state starts as a new thread's).
  std::vector<std::string> alone(kThreads);
  for (int t = 0; t < kThreads; ++t) std::thread([&, t] { alone[static_cast<std::size_t>(t)] = work(t); }).join();

  // All at once, released together.
  std::vector<std::string> together(kThreads);
  std::mutex m;
  std::condition_variable go;
  bool started = false;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      {
        std::unique_lock<std::mutex> lock(m);
        go.wait(lock, [&] { return started; });
      }
      together[static_cast<std::size_t>(t)] = work(t);
    });
  }
  {
    std::lock_guard<std::mutex> lock(m);
    started = true;
  }
  go.notify_all();
  for (std::thread& th : threads) th.join();
  alignOutputCallback = previous;

  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    EXPECT_GT(alone[static_cast<std::size_t>(t)].size(), 1000u);
    EXPECT_TRUE(together[static_cast<std::size_t>(t)] == alone[static_cast<std::size_t>(t)]);
  }
  // The threads' data differ, so their answers do.
  EXPECT_NE(alone[0], alone[1]);
}

}  // namespace
}  // namespace corvin
