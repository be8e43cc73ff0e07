/*
 * Checks which callback the output channel stores, how alignOutput formats and cuts text before
 * delivery, and when the standard output writer flushes. Text passes from alignOutput to the
 * stored callback, and a CaptureOutput gathers the delivered pieces for comparison. The callback
 * is state shared by the whole library, so the starting value is read from a separately loaded
 * copy. Flushing is watched from outside, through a pipe from a child process.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "output/channel.h"
#include "support/capture.h"

namespace corvin {
namespace {

using test::CaptureOutput;

int ignoreText(const char*) { return 0; }

TEST(OutputChannel, FreshLibraryStartsWithTheStandardOutputWriter) {
  // A second copy of the library, loaded from the shared object, has its own untouched state.
  void* lib = dlopen(CORVIN_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  // Looking the functions up through this handle reaches the loaded copy; a direct call would use
  // the state that the other tests change.
  auto isSet = reinterpret_cast<int (*)()>(dlsym(lib, "isSetAlignOutputSet"));
  auto set = reinterpret_cast<int (*)(AlignOutputCB)>(dlsym(lib, "SetAlignOutputCB"));
  ASSERT_NE(isSet, nullptr);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(isSet(), 1);
  EXPECT_EQ(set(nullptr), 0);
  EXPECT_EQ(isSet(), 0);
  EXPECT_NE(set(&ignoreText), 0);
  EXPECT_EQ(isSet(), 1);
  dlclose(lib);
}

TEST(OutputChannel, SetReportsTheStoredPointerAndIsSetFollowsIt) {
  CaptureOutput restore;
  EXPECT_EQ(SetAlignOutputCB(nullptr), 0);
  EXPECT_EQ(isSetAlignOutputSet(), 0);
  const int r = SetAlignOutputCB(&ignoreText);
  // The result is the low 32 bits of the stored address. An address such as 0x7f0100000000 would
  // give 0, the answer for null, so that case is reported as 1.
  const auto low = static_cast<int>(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&ignoreText)));
  EXPECT_EQ(r, low == 0 ? 1 : low);
  EXPECT_EQ(isSetAlignOutputSet(), 1);
}

TEST(OutputChannel, SilencedChannelStillFormatsAndReturnsLength) {
  CaptureOutput capture;
  SetAlignOutputCB(nullptr);
  EXPECT_EQ(alignOutput("%d-%s", 42, "x"), 4);
}

TEST(OutputChannel, OneCallbackCallPerPieceEvenWhenEmpty) {
  CaptureOutput capture;
  EXPECT_EQ(alignOutput("%s", ""), 0);
  EXPECT_EQ(alignOutput("a%cb", '\n'), 3);
  ASSERT_EQ(capture.pieces().size(), 2u);
  EXPECT_EQ(capture.pieces()[0], "");
  EXPECT_EQ(capture.pieces()[1], "a\nb");
}

TEST(OutputChannel, KeepsAtMost2046Characters) {
  struct Case {
    int length;
    int result;
    std::size_t delivered;
  };
  // A text of 2046 characters still returns its length. One more returns -1, although the first
  // 2046 characters are delivered.
  for (const Case c : {Case{2045, 2045, 2045}, Case{2046, 2046, 2046}, Case{2047, -1, 2046},
                       Case{3000, -1, 2046}}) {
    CaptureOutput capture;
    const std::string text(static_cast<std::size_t>(c.length), 'q');
    EXPECT_EQ(alignOutput("%s", text.c_str()), c.result) << c.length;
    ASSERT_EQ(capture.pieces().size(), 1u);
    EXPECT_EQ(capture.pieces()[0], text.substr(0, c.delivered)) << c.length;
  }
}

// Runs the standard-output writer in a child whose stdout is a fully buffered pipe, and reports
// whether the text reached the pipe before the child died without flushing at exit.
bool defaultWriterFlushes(const std::string& text) {
  int out[2];
  int ready[2];
  if (pipe(out) != 0 || pipe(ready) != 0) return false;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    static char buffer[1 << 16];
    // Full buffering makes the writer's own flush the one way for these short texts to reach the
    // pipe. The buffer is static because stdout keeps using it.
    setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    defaultAlignOutput(text.c_str());
    const char done = 'x';
    if (write(ready[1], &done, 1) != 1) _exit(2);
    // Waiting here keeps the child from exiting normally, which could flush stdout; the parent
    // ends it with SIGKILL.
    pause();
    _exit(0);
  }
  close(out[1]);
  // With its write ends closed, the parent reads end of file instead of blocking if the child dies
  // early.
  close(ready[1]);
  char done = 0;
  const bool synced = read(ready[0], &done, 1) == 1;
  pollfd p{out[0], POLLIN, 0};
  // The ready byte is sent after the writer returns, so flushed text is already in the pipe.
  // POLLIN is tested because a hangup alone also makes poll return 1.
  const bool arrived = synced && poll(&p, 1, 200) == 1 && (p.revents & POLLIN) != 0;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(out[0]);
  close(ready[0]);
  return arrived;
}

TEST(OutputChannel, DefaultWriterFlushesOnlyAfterOneNonBlankCharacter) {
  struct Case {
    const char* text;
    bool flushed;
  };
  for (const Case c : {Case{"\n", true}, Case{"x", true}, Case{" ", false}, Case{"", false},
                       Case{"ab", false}, Case{"a line\n", false}}) {
    EXPECT_EQ(defaultWriterFlushes(c.text), c.flushed) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace corvin
