// A CardDAV server of the test's own (xandikos on 127.0.0.1, a free port) and two
// vdirsyncer pairs on its address book: "corvalin", the folder that corvalin --sync
// keeps, and "phone", a second device's folder through which the tests change things on
// the server. Every program runs without a shell and within a time bound.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "contacts/directory.h"
#include "contacts/records.h"
#include "exchange/cardedit.h"
#include "../support/contacts.h"
#include "../support/ports.h"
#include "../support/run.h"

namespace carddavtest {

namespace fs = std::filesystem;

inline const std::string kCorvalin = std::string(CORVALIN_BINARY_DIR) + "/corvalin";

using test_support::Outcome;

inline std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs `args` as runToEnd does, killed after `seconds`.
inline Outcome run(const std::vector<std::string>& args, int seconds = 60) {
  return test_support::runToEnd(args, {}, "", seconds);
}

inline bool answers(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

class CardDav : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/corvalin-carddav-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    for (const char* d : {"data", "cards", "phone", "server", "status"}) fs::create_directory(root_ / d);
    port_ = test_support::bindLocal(SOCK_STREAM, 0);
    server_ = ::fork();
    if (server_ == 0) {
      ::setpgid(0, 0);
      const std::string log = (root_ / "server.log").string(), port = std::to_string(port_);
      ::dup2(::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
      ::dup2(1, 2);
      ::execlp("xandikos", "xandikos", "--defaults", "-d", (root_ / "server").c_str(), "-l", "127.0.0.1",
               "-p", port.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    bool up = false;
    for (int k = 0; k < 300 && !up; ++k) {  // 15 s at most
      up = answers(port_);
      if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(up) << fileText(root_ / "server.log");
    writeConfig();
    const Outcome discover = vdirsyncer({"discover"});
    ASSERT_EQ(discover.code, 0) << discover.err;
  }

  void TearDown() override {
    if (server_ > 0) {
      ::kill(server_, SIGKILL);
      ::waitpid(server_, nullptr, 0);
    }
    fs::remove_all(root_);
  }

  void writeConfig() {
    const std::string url = "http://127.0.0.1:" + std::to_string(port_) + "/user/contacts/addressbook/";
    std::ofstream config(root_ / "vdirsyncer.conf");
    config << "[general]\nstatus_path = \"" << (root_ / "status").string() << "/\"\n";
    for (const char* pair : {"corvalin", "phone"}) {
      const std::string folder = std::string(pair) == "corvalin" ? "cards" : "phone";
      config << "\n[pair " << pair << "]\na = \"" << pair << "_folder\"\nb = \"" << pair
             << "_server\"\ncollections = null\n"
             << "\n[storage " << pair << "_folder]\ntype = \"filesystem\"\npath = \""
             << (root_ / folder).string() << "/\"\nfileext = \".vcf\"\n"
             << "\n[storage " << pair << "_server]\ntype = \"carddav\"\nurl = \"" << url << "\"\n";
    }
  }

  Outcome vdirsyncer(std::vector<std::string> args) {
    args.insert(args.begin(), {"vdirsyncer", "-c", (root_ / "vdirsyncer.conf").string()});
    return run(args);
  }
  void syncPair(const std::string& pair, bool forceDelete = false) {
    std::vector<std::string> args = {"sync"};
    if (forceDelete) args.push_back("--force-delete");
    args.push_back(pair);
    const Outcome o = vdirsyncer(args);
    ASSERT_EQ(o.code, 0) << o.err;
  }
  Outcome corvalinSync(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {kCorvalin, "--dir", (root_ / "data").string(), "--sync",
                                     (root_ / "cards").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return run(args);
  }
  // What a user runs in turn: the server's changes into the folder, the folder with
  // corv.dir, the folder's changes to the server; then the phone fetches them.
  Outcome round() {
    syncPair("corvalin");
    const Outcome o = corvalinSync();
    syncPair("corvalin");
    syncPair("phone");
    return o;
  }

  // corv.dir changed as the program changes it, from the data folder.
  template <typename Change>
  void inDirectory(Change&& change) {
    const fs::path old = fs::current_path();
    fs::current_path(root_ / "data");
    {
      corvalin::Directory directory = corvalin::Directory::open();
      change(directory);
    }
    fs::current_path(old);
  }
  void add(const std::vector<corvalin::ContactRecord>& records) {
    inDirectory([&](corvalin::Directory& d) {
      std::string why;
      EXPECT_TRUE(d.appendAll(records, why)) << why;
    });
  }
  // corv.dir's contacts by UID.
  std::map<std::string, corvalin::ContactRecord> contacts() {
    std::map<std::string, corvalin::ContactRecord> out;
    inDirectory([&](corvalin::Directory& d) {
      const std::vector<corvalin::ContactRecord> records = d.readAll();
      const auto ids = d.identities();
      for (size_t k = 0; k < records.size(); ++k) out[ids[k].uid] = records[k];
    });
    return out;
  }

  // The card files of `folder` ("cards" or "phone") by UID.
  std::map<std::string, fs::path> cardsIn(const std::string& folder) {
    std::map<std::string, fs::path> out;
    for (const auto& e : fs::directory_iterator(root_ / folder))
      if (e.path().extension() == ".vcf") out[corvalin::outlineOf(fileText(e.path())).uid] = e.path();
    return out;
  }
  // The phone's card of `uid` with `from` replaced by `to`, sent to the server.
  void editOnPhone(const std::string& uid, const std::string& from, const std::string& to) {
    const fs::path card = cardsIn("phone").at(uid);
    std::string text = fileText(card);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << text;
    std::ofstream(card, std::ios::binary | std::ios::trunc) << text.replace(at, from.size(), to);
    syncPair("phone");
  }

  fs::path root_;
  int port_ = 0;
  pid_t server_ = -1;
};

using test_support::contact;

template <size_t N>
std::string trimmed(const char (&field)[N]) {
  std::string text(field, N);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace carddavtest
