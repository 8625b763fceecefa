// A fresh folder as the current directory for one benchmark, removed afterwards.
#pragma once

#include <unistd.h>

#include <filesystem>

namespace benchsupport {

struct TempFolder {
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::path dir;
  TempFolder() {
    char tmpl[] = "/tmp/corvalin-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    std::filesystem::current_path(dir);
  }
  ~TempFolder() {
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
  }
};

}  // namespace benchsupport
