/*
 * Asks a CUPS server for its queues, their state and default paper, and hands it PDF files as
 * print jobs. A call opens its own connection with Connect, builds an IPP request with NewRequest,
 * sends it, mostly through Ask, and reads the response into its result; a failure becomes an error
 * text. The timeout and the record of a silent server are shared by the calls, so that one long
 * wait spares the next calls theirs. Connections, requests and responses are held by unique_ptr,
 * and a request is released when it goes to libcups, which frees it.
 */
#include "platform/ui/cupsqueues.h"

#include <cups/cups.h>

#include <array>
#include <chrono>
#include <cmath>
#include <iterator>
#include <cstring>
#include <memory>

namespace platform {

namespace {

constexpr int DefaultTimeoutMs = 3000;
int timeoutMs = DefaultTimeoutMs;

// A server that let a request wait out its time is not asked again for a few
// seconds: a dialog that asks it several things waits once.
struct Silence {
  // The text of ServerText, port included; empty while no silence is on record.
  std::string server;
  std::chrono::steady_clock::time_point since;
};
Silence silence;
constexpr auto SilenceKept = std::chrono::seconds(5);

struct HttpClose {
  void operator()(http_t* h) const { httpClose(h); }
};
using Http = std::unique_ptr<http_t, HttpClose>;

struct IppFree {
  void operator()(ipp_t* i) const { ippDelete(i); }
};
using Ipp = std::unique_ptr<ipp_t, IppFree>;

// The server as the user knows it.
std::string ServerText() {
  // A host gets its port, as in "CUPS at printhost:631"; a name that begins with a slash is the
  // path of a local socket, which has no port.
  const std::string server = cupsServer();
  return "CUPS at " + server +
         (server.empty() || server.front() == '/' ? "" : ":" + std::to_string(ippPort()));
}

std::string NoAnswer() { return "The printing system (" + ServerText() + ") does not answer."; }

void MarkSilent() { silence = {ServerText(), std::chrono::steady_clock::now()}; }

// The record counts for the server and port it was made for, so after a change of CUPS_SERVER the
// new server is asked at once. A silence noted at second 10 holds back connections until second
// 15.
bool KnownSilent() {
  return !silence.server.empty() && silence.server == ServerText() &&
         std::chrono::steady_clock::now() - silence.since < SilenceKept;
}

// A connection to the server of the environment as it is now (a test may point
// CUPS_SERVER elsewhere between calls); null with the reason. Only requests of
// our own go over it: libcups' own look-ups open connections of their own that
// wait a minute each.
Http Connect(std::string& error) {
  // Null restores the default, so that cupsServer below takes the name from the environment or the
  // configuration again. It has to come before KnownSilent too, whose text is built from that
  // name.
  cupsSetServer(nullptr);
  const std::string server = cupsServer();
  const int port = ippPort();
  if (KnownSilent()) {
    error = NoAnswer();
    return nullptr;
  }
  Http http(httpConnect2(server.c_str(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1, timeoutMs,
                         nullptr));
  if (!http) {
    error =
        "The printing system (" + ServerText() + ") cannot be reached: " + cupsLastErrorString();
    return nullptr;
  }
  // httpConnect2 takes milliseconds and limits the connecting; this takes seconds and limits the
  // later waits on the open connection: 3000 becomes 3.0. Without a callback a wait that runs out
  // fails the request instead of being prolonged.
  httpSetTimeout(http.get(), timeoutMs / 1000.0, nullptr, nullptr);
  return http;
}

std::string LastError() {
  const char* s = cupsLastErrorString();
  return s != nullptr && *s != '\0' ? s : "CUPS error";
}

std::string Resource(const std::string& queue) { return "/printers/" + queue; }

// A request of ours, on the queue when one is named.
Ipp NewRequest(ipp_op_t op, const std::string& queue) {
  // ippNewRequest has already put in the charset and the language, which IPP wants first; the
  // queue's URI has to follow them directly, so it is added before the user name and whatever the
  // callers append.
  Ipp r(ippNewRequest(op));
  if (!queue.empty()) {
    char uri[HTTP_MAX_URI];
    // Assembling the URI escapes characters of the queue name that may not stand in one, such as a
    // space. The URI names the queue within the request; where the request goes is settled by the
    // connection.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", queue.c_str());
    ippAddString(r.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  }
  ippAddString(r.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  return r;
}

constexpr const char* QueueAttributes[] = {"printer-name", "printer-state",
                                           "printer-is-accepting-jobs", "media-default",
                                           "media-col-default"};

// Limits the answer to the attributes read here. It extends the operation group, so it is called
// before attributes of another group are added.
void AskFor(ipp_t* request) {
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(QueueAttributes)), nullptr, QueueAttributes);
}

// The response of the server, or null with the reason.
Ipp Ask(http_t* http, Ipp request, const std::string& resource, std::string& error) {
  // cupsDoRequest frees the request whether it succeeds or not; keeping it in the unique_ptr would
  // free it twice.
  Ipp response(cupsDoRequest(http, request.release(), resource.c_str()));
  if (!response) {
    MarkSilent();
    error = NoAnswer();
    return nullptr;
  }
  // Status codes up to this one are the successful ones, some with remarks such as ignored
  // attributes; above it the server answered but refused. That is an answer, so the server is not
  // marked silent.
  if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
    error = LastError();
    return nullptr;
  }
  return response;
}

// A missing attribute reads as 0, which ReadMedia takes as an unknown size or as no margin.
int IntegerOf(ipp_t* col, const char* name) {
  ipp_attribute_t* a = ippFindAttribute(col, name, IPP_TAG_INTEGER);
  return a != nullptr ? ippGetInteger(a, 0) : 0;
}

// IPP and the pwg tables give lengths in hundredths of a millimetre: 21000 is 210 mm.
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

// The queue's default paper: its media collection default (with its margins),
// else its media default.
void ReadMedia(ipp_t* attrs, CupsQueue& q) {
  if (ipp_attribute_t* col =
          ippFindAttribute(attrs, "media-col-default", IPP_TAG_BEGIN_COLLECTION)) {
    ipp_t* c = ippGetCollection(col, 0);
    if (ipp_attribute_t* size = ippFindAttribute(c, "media-size", IPP_TAG_BEGIN_COLLECTION)) {
      ipp_t* s = ippGetCollection(size, 0);
      q.widthMm = IntegerOf(s, "x-dimension") / Hundredths;
      q.heightMm = IntegerOf(s, "y-dimension") / Hundredths;
    }
    q.leftMm = IntegerOf(c, "media-left-margin") / Hundredths;
    q.rightMm = IntegerOf(c, "media-right-margin") / Hundredths;
    q.topMm = IntegerOf(c, "media-top-margin") / Hundredths;
    q.bottomMm = IntegerOf(c, "media-bottom-margin") / Hundredths;
    // Without a usable size the code goes on to the named default, and the margins read above
    // stay.
    if (q.widthMm > 0 && q.heightMm > 0) return;
  }
  ipp_attribute_t* def = ippFindAttribute(attrs, "media-default", IPP_TAG_ZERO);
  const char* name = def != nullptr ? ippGetString(def, 0, nullptr) : nullptr;
  if (name == nullptr || *name == '\0') return;
  q.media = name;
  // The name may be a PWG name, an older IPP name or a PPD name, so the three look-ups are tried
  // in turn. The entry found belongs to libcups and is not freed here.
  pwg_media_t* pwg = pwgMediaForPWG(name);
  if (pwg == nullptr) pwg = pwgMediaForLegacy(name);
  if (pwg == nullptr) pwg = pwgMediaForPPD(name);
  if (pwg == nullptr) return;
  q.widthMm = pwg->width / Hundredths;
  q.heightMm = pwg->length / Hundredths;
}

bool IsPaused(ipp_t* attrs) {
  ipp_attribute_t* a = ippFindAttribute(attrs, "printer-state", IPP_TAG_ENUM);
  return a != nullptr && ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
}

}  // namespace

void SetPrintTimeout(int milliseconds) {
  timeoutMs = milliseconds > 0 ? milliseconds : DefaultTimeoutMs;
  silence = {};
}
int PrintTimeout() { return timeoutMs; }

bool CupsQueues(std::vector<std::string>& names, std::string& defaultName, std::string& error) {
  names.clear();
  defaultName.clear();
  Http http = Connect(error);
  if (!http) return false;
  Ipp request = NewRequest(IPP_OP_CUPS_GET_PRINTERS, std::string());
  AskFor(request.get());
  Ipp response = Ask(http.get(), std::move(request), "/", error);
  // A server without printers answers "not found"; that counts as success with an empty list.
  if (!response) return cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;  // no queue at all
  // The response holds one group of attributes per printer, and ippFindAttribute would stop at the
  // first, so the whole list is walked. The separators between groups have a null name, hence the
  // check below.
  for (ipp_attribute_t* a = ippFirstAttribute(response.get()); a != nullptr;
       a = ippNextAttribute(response.get())) {
    const char* name = ippGetName(a);
    if (name != nullptr && std::strcmp(name, "printer-name") == 0 &&
        ippGetValueTag(a) == IPP_TAG_NAME)
      names.emplace_back(ippGetString(a, 0, nullptr));
  }
  std::string ignored;
  // A server need not have a default queue: a failure here leaves defaultName empty and the call
  // still succeeds.
  if (Ipp def = Ask(http.get(), NewRequest(IPP_OP_CUPS_GET_DEFAULT, std::string()), "/", ignored)) {
    if (ipp_attribute_t* a = ippFindAttribute(def.get(), "printer-name", IPP_TAG_NAME))
      defaultName = ippGetString(a, 0, nullptr);
  }
  return true;
}

CupsQueue QueryCupsQueue(const std::string& name) {
  CupsQueue q;
  Http http = Connect(q.error);
  if (!http) return q;
  Ipp request = NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, name);
  AskFor(request.get());
  Ipp response = Ask(http.get(), std::move(request), Resource(name), q.error);
  if (!response) {
    // Replaces the general text of libcups with one that names the printer.
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
      q.error = "The printer \"" + name + "\" does not exist.";
    return q;
  }
  q.found = true;
  q.paused = IsPaused(response.get());
  ipp_attribute_t* accepting =
      ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  // A queue that does not report this is taken to accept jobs.
  q.accepting = accepting == nullptr || ippGetBoolean(accepting, 0) != 0;
  ReadMedia(response.get(), q);
  return q;
}

CupsSubmission SubmitPdf(const std::string& queue, const std::string& pdfPath,
                         const std::string& title, const std::string& media) {
  CupsSubmission s;
  Http http = Connect(s.error);
  if (!http) return s;
  Ipp request = NewRequest(IPP_OP_PRINT_JOB, queue);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
               "application/pdf");
  // The paper is a job attribute, and the job group follows the operation group, so it is added
  // last.
  if (!media.empty())
    ippAddString(request.get(), IPP_TAG_JOB, IPP_TAG_KEYWORD, "media", nullptr, media.c_str());
  // Sends the request and then the contents of the file, and frees the request as cupsDoRequest
  // does.
  Ipp response(
      cupsDoFileRequest(http.get(), request.release(), Resource(queue).c_str(), pdfPath.c_str()));
  ipp_attribute_t* id =
      response ? ippFindAttribute(response.get(), "job-id", IPP_TAG_INTEGER) : nullptr;
  if (!response) {
    MarkSilent();
    s.error = NoAnswer();
    return s;
  }
  // A success without a job number counts as a failure too, so jobId stays 0 whenever error is
  // set.
  if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE || id == nullptr) {
    s.error = LastError();
    return s;
  }
  s.jobId = ippGetInteger(id, 0);
  std::string ignored;
  // The job is already accepted here, so a failure of this second request is ignored and leaves
  // paused false.
  Ipp state = NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, queue);
  AskFor(state.get());
  if (Ipp now = Ask(http.get(), std::move(state), Resource(queue), ignored))
    s.paused = IsPaused(now.get());
  return s;
}

std::string PwgMediaOf(const std::string& paper) {
  for (const Paper& p : Papers)
    if (paper == p.name) return p.pwg;
  return std::string();
}

std::string PaperOfSize(double widthMm, double heightMm) {
  // Allows for rounded sizes: 216 x 279 is Letter (215.9 x 279.4). Widths or heights of two papers
  // differ by more than twice this, so at most one fits. A landscape size such as 297 x 210 fits
  // none.
  constexpr double Tolerance = 2.0;
  for (const Paper& p : Papers) {
    if (std::abs(p.width - widthMm) <= Tolerance && std::abs(p.height - heightMm) <= Tolerance)
      return p.name;
  }
  return std::string();
}

}  // namespace platform
