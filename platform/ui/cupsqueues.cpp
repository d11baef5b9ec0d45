#include "platform/ui/cupsqueues.h"

#include <cups/cups.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

namespace {

int timeoutMs = 4000;

struct HttpClose {
  void operator()(http_t* h) const { httpClose(h); }
};
using Http = std::unique_ptr<http_t, HttpClose>;

struct DestFree {
  void operator()(cups_dest_t* d) const { cupsFreeDests(1, d); }
};
struct InfoFree {
  void operator()(cups_dinfo_t* i) const { cupsFreeDestInfo(i); }
};

// A connection to the server of the environment as it is now (a test may point
// CUPS_SERVER elsewhere between calls); null with the reason.
Http Connect(std::string& error) {
  cupsSetServer(nullptr);
  const std::string server = cupsServer();
  const int port = ippPort();
  errno = 0;
  Http http(httpConnect2(server.c_str(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1, timeoutMs,
                         nullptr));
  if (!http) {
    const int e = errno;
    error = "CUPS (" + server + (server.front() == '/' ? "" : ":" + std::to_string(port)) +
            "): " + (e != 0 ? std::strerror(e) : "no connection");
    return nullptr;
  }
  httpSetTimeout(http.get(), timeoutMs / 1000.0, nullptr, nullptr);
  return http;
}

std::string LastError() {
  const char* s = cupsLastErrorString();
  return s != nullptr && *s != '\0' ? s : "CUPS error";
}

bool Failed() { return cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE; }

int IntegerOf(ipp_t* col, const char* name) {
  ipp_attribute_t* a = ippFindAttribute(col, name, IPP_TAG_INTEGER);
  return a != nullptr ? ippGetInteger(a, 0) : 0;
}

constexpr double Hundredths = 100.0;

struct Paper {
  const char* name;
  const char* pwg;
  double width, height;  // millimetres, portrait
};
constexpr std::array<Paper, 4> Papers = {{{"A4", "iso_a4_210x297mm", 210, 297},
                                          {"A5", "iso_a5_148x210mm", 148, 210},
                                          {"Letter", "na_letter_8.5x11in", 215.9, 279.4},
                                          {"Legal", "na_legal_8.5x14in", 215.9, 355.6}}};

// The queue's default paper: the printer default of its options, else the
// media collection default (which brings its margins), else the media default.
void ReadMedia(http_t* http, cups_dest_t* dest, CupsQueue& q) {
  std::unique_ptr<cups_dinfo_t, InfoFree> info(cupsCopyDestInfo(http, dest));
  const char* media = cupsGetOption("media", dest->num_options, dest->options);
  std::string name = media != nullptr ? media : "";
  if (name.empty() && info) {
    if (ipp_attribute_t* col = cupsFindDestDefault(http, dest, info.get(), "media-col")) {
      ipp_t* c = ippGetCollection(col, 0);
      ipp_attribute_t* size = ippFindAttribute(c, "media-size", IPP_TAG_BEGIN_COLLECTION);
      if (size != nullptr) {
        ipp_t* s = ippGetCollection(size, 0);
        q.widthMm = IntegerOf(s, "x-dimension") / Hundredths;
        q.heightMm = IntegerOf(s, "y-dimension") / Hundredths;
      }
      q.leftMm = IntegerOf(c, "media-left-margin") / Hundredths;
      q.rightMm = IntegerOf(c, "media-right-margin") / Hundredths;
      q.topMm = IntegerOf(c, "media-top-margin") / Hundredths;
      q.bottomMm = IntegerOf(c, "media-bottom-margin") / Hundredths;
      if (ipp_attribute_t* key = ippFindAttribute(c, "media-key", IPP_TAG_ZERO))
        q.media = ippGetString(key, 0, nullptr) != nullptr ? ippGetString(key, 0, nullptr) : "";
      if (q.widthMm > 0) return;
    }
    if (ipp_attribute_t* def = cupsFindDestDefault(http, dest, info.get(), "media")) {
      const char* s = ippGetString(def, 0, nullptr);
      name = s != nullptr ? s : "";
    }
  }
  if (name.empty()) return;
  q.media = name;
  pwg_media_t* pwg = pwgMediaForPWG(name.c_str());
  if (pwg == nullptr) pwg = pwgMediaForLegacy(name.c_str());
  if (pwg == nullptr) pwg = pwgMediaForPPD(name.c_str());
  if (pwg == nullptr) return;
  q.widthMm = pwg->width / Hundredths;
  q.heightMm = pwg->length / Hundredths;
  cups_size_t size;
  if (info &&
      cupsGetDestMediaByName(http, dest, info.get(), pwg->pwg, CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
    q.leftMm = size.left / Hundredths;
    q.rightMm = size.right / Hundredths;
    q.topMm = size.top / Hundredths;
    q.bottomMm = size.bottom / Hundredths;
  }
}

bool IsPaused(cups_dest_t* dest) {
  const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
  return state != nullptr && std::atoi(state) == IPP_PSTATE_STOPPED;
}

}  // namespace

void SetPrintTimeout(int milliseconds) { timeoutMs = milliseconds > 0 ? milliseconds : 4000; }
int PrintTimeout() { return timeoutMs; }

bool CupsQueues(std::vector<std::string>& names, std::string& defaultName, std::string& error) {
  names.clear();
  defaultName.clear();
  Http http = Connect(error);
  if (!http) return false;
  cups_dest_t* dests = nullptr;
  const int n = cupsGetDests2(http.get(), &dests);
  if (n == 0 && Failed() && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
    error = LastError();
    return false;
  }
  for (int i = 0; i < n; ++i) {
    if (dests[i].instance != nullptr) continue;
    names.emplace_back(dests[i].name);
    if (dests[i].is_default) defaultName = dests[i].name;
  }
  cupsFreeDests(n, dests);
  return true;
}

CupsQueue QueryCupsQueue(const std::string& name) {
  CupsQueue q;
  Http http = Connect(q.error);
  if (!http) return q;
  std::unique_ptr<cups_dest_t, DestFree> dest(cupsGetNamedDest(http.get(), name.c_str(), nullptr));
  if (!dest) {
    q.error = cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND || !Failed()
                  ? "The printer \"" + name + "\" does not exist."
                  : LastError();
    return q;
  }
  q.found = true;
  q.paused = IsPaused(dest.get());
  const char* accepting =
      cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
  q.accepting = accepting == nullptr || std::strcmp(accepting, "false") != 0;
  ReadMedia(http.get(), dest.get(), q);
  return q;
}

CupsSubmission SubmitPdf(const std::string& queue, const std::string& pdfPath,
                         const std::string& title, const std::string& media) {
  CupsSubmission s;
  Http http = Connect(s.error);
  if (!http) return s;
  cups_option_t* options = nullptr;
  int count = 0;
  if (!media.empty()) count = cupsAddOption("media", media.c_str(), count, &options);
  s.jobId =
      cupsPrintFile2(http.get(), queue.c_str(), pdfPath.c_str(), title.c_str(), count, options);
  cupsFreeOptions(count, options);
  if (s.jobId == 0) {
    s.error = LastError();
    return s;
  }
  std::unique_ptr<cups_dest_t, DestFree> dest(cupsGetNamedDest(http.get(), queue.c_str(), nullptr));
  s.paused = dest && IsPaused(dest.get());
  return s;
}

std::string PwgMediaOf(const std::string& paper) {
  for (const Paper& p : Papers)
    if (paper == p.name) return p.pwg;
  return std::string();
}

std::string PaperOfSize(double widthMm, double heightMm) {
  constexpr double Tolerance = 2.0;
  for (const Paper& p : Papers) {
    if (std::abs(p.width - widthMm) <= Tolerance && std::abs(p.height - heightMm) <= Tolerance)
      return p.name;
  }
  return std::string();
}

}  // namespace platform
