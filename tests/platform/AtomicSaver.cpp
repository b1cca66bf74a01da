// A second, third... copy of a program saving one file: the concurrency test
// of the atomic writer starts several of these at once.
//   atomic_saver save <path> <count> <letter>  saves <count> times a file of
//       one letter, prints how many saves failed and the first error
//   atomic_saver hold <path>  starts a save, prints "ready" and waits to be
//       killed part way
//   atomic_saver settings <path> <count> <prefix>  writes the keys <prefix>0
//       to <prefix><count - 1> of a profile file one by one, prints how many
//       writes failed
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/ProfileFile.h"
#include "tests/platform/AtomicSaverContent.h"

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "save") == 0) {
    const int count = std::atoi(argv[3]);
    const std::string content = atomic_saver::Content(argv[4][0]);
    int failures = 0;
    std::string firstError;
    for (int i = 0; i < count; ++i) {
      std::string error;
      if (!platform::WriteFileAtomically(argv[2], content, &error) && failures++ == 0)
        firstError = error;
    }
    std::printf("%d %s\n", failures, firstError.c_str());
    return failures == 0 ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "hold") == 0) {
    platform::AtomicFileWriter writer;
    if (!writer.Open(argv[2]) || !writer.Write("half")) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) pause();
  }
  if (argc == 5 && std::strcmp(argv[1], "settings") == 0) {
    const int count = std::atoi(argv[3]);
    int failures = 0;
    for (int i = 0; i < count; ++i) {
      if (!platform::WriteProfileInt(argv[2], "Corvella", argv[4] + std::to_string(i), i))
        ++failures;
    }
    std::printf("%d \n", failures);
    return failures == 0 ? 0 : 1;
  }
  std::fprintf(stderr, "usage: atomic_saver save <path> <count> <letter> | hold <path> | settings <path> "
               "<count> <prefix>\n");
  return 2;
}
