// A CUPS scheduler of the test's own: its configuration, spool, logs and a
// backend under the given folder, listening on a free port of 127.0.0.1, and
// CUPS_SERVER pointing to it. Its queues print through a backend that keeps
// each job's document and name as files, so a test reads back what the
// scheduler received. Only the scheduler it started is stopped.
#pragma once

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace platform::testing {

class TestCupsd {
 public:
  // The scheduler and the administration tools, or "" when not installed.
  static std::string Tool(const std::string& name) {
    for (const char* dir : {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/"}) {
      const std::string path = std::string(dir) + name;
      if (access(path.c_str(), X_OK) == 0) return path;
    }
    return std::string();
  }
  static bool Installed() {
    return !Tool("cupsd").empty() && !Tool("lpadmin").empty() && !Tool("cupsreject").empty() &&
           !Tool("cupsdisable").empty() && !Tool("lpstat").empty();
  }

  explicit TestCupsd(std::string dir) : dir_(std::move(dir)) {}
  ~TestCupsd() { Stop(); }

  // Writes the configuration (once) and starts the scheduler on a new free port;
  // true once it answers. A port taken meanwhile by another is given up for the next.
  bool Start() {
    for (int attempt = 0; attempt < 3; ++attempt)
      if (StartOnce()) return true;
    return false;
  }

 private:
  bool StartOnce() {
    namespace fs = std::filesystem;
    if (!configured_) {
      for (const char* d :
           {"conf", "spool", "spool/tmp", "log", "cache", "state", "bin/backend", "out"})
        fs::create_directories(dir_ + "/" + d);
      for (const char* d : {"filter", "daemon", "driver", "cgi-bin", "monitor", "notifier"}) {
        const std::string from = std::string("/usr/lib/cups/") + d;
        if (fs::exists(from)) fs::create_symlink(from, dir_ + "/bin/" + d);
      }
      // The backend copies the document and the job's name beside each other.
      const std::string backend = dir_ + "/bin/backend/vztest";
      std::ofstream(backend) << "#!/bin/sh\n"
                                "[ $# -eq 0 ] && { echo 'direct vztest \"Unknown\" \"Test\"'; "
                                "exit 0; }\n"
                                "out=${DEVICE_URI#vztest:}\n"
                                "if [ $# -ge 6 ]; then cp \"$6\" \"$out/.job\"; "
                                "else cat > \"$out/.job\"; fi\n"
                                "printf '%s' \"$3\" > \"$out/job-$1.title\"\n"
                                "mv \"$out/.job\" \"$out/job-$1.pdf\"\n";
      chmod(backend.c_str(), 0700);
      configured_ = true;
    }
    port_ = FreePort();
    if (port_ == 0) return false;
    const std::string server = "127.0.0.1:" + std::to_string(port_);
    std::ofstream(dir_ + "/conf/cupsd.conf")
        << "Listen " << server << "\nLogLevel warn\nBrowsing Off\nDefaultAuthType None\n"
        << "<Location />\nOrder Allow,Deny\nAllow all\n</Location>\n"
        << "<Policy default>\n<Limit All>\nOrder Allow,Deny\nAllow all\n</Limit>\n</Policy>\n";
    std::ofstream files(dir_ + "/conf/cups-files.conf");
    files << "ServerRoot " << dir_ << "/conf\nServerBin " << dir_ << "/bin\nRequestRoot " << dir_
          << "/spool\nTempDir " << dir_ << "/spool/tmp\nCacheDir " << dir_ << "/cache\nStateDir "
          << dir_ << "/state\nAccessLog " << dir_ << "/log/access_log\nErrorLog " << dir_
          << "/log/error_log\nPageLog " << dir_ << "/log/page_log\nDataDir /usr/share/cups\n";
    if (group* g = getgrgid(getgid())) files << "SystemGroup " << g->gr_name << "\n";
    if (getuid() != 0) {
      if (passwd* p = getpwuid(getuid())) files << "User " << p->pw_name << "\n";
    }
    files.close();
    setenv("CUPS_SERVER", server.c_str(), 1);
    const std::string cupsd = Tool("cupsd");
    const std::string conf = dir_ + "/conf/cupsd.conf";
    const std::string fileConf = dir_ + "/conf/cups-files.conf";
    const std::string log = dir_ + "/log/stdout";
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives the test
      if (std::freopen(log.c_str(), "a", stdout) == nullptr) _exit(127);
      if (std::freopen(log.c_str(), "a", stderr) == nullptr) _exit(127);
      execl(cupsd.c_str(), "cupsd", "-f", "-c", conf.c_str(), "-s", fileConf.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid_ < 0) return false;
    for (int i = 0; i < 200; ++i) {
      if (Answers()) return true;
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 public:
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) != pid_; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }

  bool Running() const { return pid_ > 0; }
  int Port() const { return port_; }

  // A tool of CUPS run against this scheduler; its exit status.
  int Run(const std::string& tool, const std::string& args) const {
    const std::string cmd = Tool(tool) + " " + args + " >> '" + dir_ + "/log/tools' 2>&1";
    return std::system(cmd.c_str());
  }
  // What a tool printed.
  std::string Output(const std::string& tool, const std::string& args) const {
    const std::string out = dir_ + "/log/output";
    const std::string cmd = Tool(tool) + " " + args + " > '" + out + "' 2>&1";
    if (std::system(cmd.c_str()) < 0) return std::string();
    std::ifstream in(out);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // A queue printing into a folder of its own (a PPD gives it paper and margins).
  bool AddQueue(const std::string& name, const std::string& options = "") const {
    std::filesystem::create_directories(Folder(name));
    return Run("lpadmin", "-p " + name + " -E -v vztest:" + Folder(name) + " " + options) == 0;
  }
  std::string Folder(const std::string& queue) const { return dir_ + "/out/" + queue; }

  struct Job {
    std::string pdf;    // the document's path
    std::string title;  // the job's name
  };
  // The documents the queue's backend has received, in the order of their jobs.
  std::vector<Job> Jobs(const std::string& queue) const {
    std::vector<std::pair<int, Job>> found;
    for (const auto& e : std::filesystem::directory_iterator(Folder(queue))) {
      const std::string name = e.path().filename().string();
      if (name.rfind("job-", 0) != 0 || e.path().extension() != ".pdf") continue;
      Job j;
      j.pdf = e.path().string();
      std::ifstream t(Folder(queue) + "/" + e.path().stem().string() + ".title");
      std::getline(t, j.title);
      found.emplace_back(std::atoi(name.c_str() + 4), j);
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Job> jobs;
    for (auto& f : found) jobs.push_back(f.second);
    return jobs;
  }
  // Waits (a few seconds at most) until the queue's backend has that many documents.
  std::vector<Job> WaitForJobs(const std::string& queue, std::size_t count) const {
    for (int i = 0; i < 200 && Jobs(queue).size() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return Jobs(queue);
  }
  // The jobs the scheduler knows of on the queue, done or not.
  int JobCount(const std::string& queue) const {
    const std::string out = Output("lpstat", "-W all -o " + queue);
    int lines = 0;
    for (char c : out) lines += c == '\n' ? 1 : 0;
    return lines;
  }

 private:
  static int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port = ntohs(a.sin_port);
    close(s);
    return port;
  }
  bool Answers() const { return Output("lpstat", "-r").find("is running") != std::string::npos; }

  std::string dir_;
  bool configured_ = false;
  int port_ = 0;
  pid_t pid_ = -1;
};

// A server that takes connections and never answers them.
class SilentServer {
 public:
  SilentServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        listen(fd_, 16) == 0 && getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port_ = ntohs(a.sin_port);
  }
  ~SilentServer() {
    if (fd_ >= 0) close(fd_);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace platform::testing
