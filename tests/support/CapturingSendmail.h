#pragma once
// A stand-in for the sendmail program (and for a fax command): a script in
// a scratch folder that keeps the arguments and the input of each run, and
// ends with the exit status it is told to.

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace test_files {

class CapturingSendmail {
 public:
  // held: each run waits, once it has counted itself, until Release(n).
  explicit CapturingSendmail(const TempDir& dir, const std::string& name = "sendmail",
                             bool held = false)
      : folder_(dir.File(name + ".runs")), path_(dir.File(name)) {
    std::filesystem::create_directories(folder_);
    std::ofstream script(path_, std::ios::binary);
    script << "#!/bin/sh\n"
           << "d='" << folder_ << "'\n"
           << "n=$(( $(cat \"$d/count\" 2>/dev/null || echo 0) + 1 ))\n"
           << "echo $n > \"$d/count\"\n"
           << (held ? "while [ ! -e \"$d/go.$n\" ]; do sleep 0.01; done\n" : "")
           << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$d/args.$n\"\n"
           << "cat > \"$d/input.$n\"\n"
           << "exit $(cat \"$d/exit\" 2>/dev/null || echo 0)\n";
    script.close();
    ::chmod(path_.c_str(), 0755);
  }

  const std::string& Path() const { return path_; }
  void ExitWith(int status) const { std::ofstream(folder_ + "/exit") << status << "\n"; }
  // Lets held run n (from 1) go on.
  void Release(int n) const { std::ofstream(folder_ + "/go." + std::to_string(n)); }
  int Runs() const {
    std::ifstream in(folder_ + "/count");
    int n = 0;
    in >> n;
    return n;
  }
  // Run n (from 1): its input and its arguments after the program.
  std::string Input(int n) const { return Read(folder_ + "/input." + std::to_string(n)); }
  std::vector<std::string> Args(int n) const {
    std::vector<std::string> args;
    std::ifstream in(folder_ + "/args." + std::to_string(n));
    for (std::string line; std::getline(in, line);) args.push_back(line);
    return args;
  }

 private:
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::string folder_;
  std::string path_;
};

}  // namespace test_files
