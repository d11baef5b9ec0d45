// The system's printers through CUPS: the queues of the server that CUPS_SERVER
// (or the client configuration) names, what one queue prints on, and the
// submission of a PDF file as a job. Every request waits at most the print
// timeout, so a server that does not answer costs seconds (and is not asked
// again for a few seconds). Names and texts are UTF-8, as CUPS has them.
#pragma once

#include <string>
#include <vector>

namespace platform {

// How long one connection or request may wait, in milliseconds (0: the default
// of 3000); forgets a server that did not answer.
void SetPrintTimeout(int milliseconds);
int PrintTimeout();

// The queues of the server; false with the reason when the server cannot be asked.
bool CupsQueues(std::vector<std::string>& names, std::string& defaultName, std::string& error);

struct CupsQueue {
  bool found = false;
  std::string error;  // why not found
  // The queue's default paper: its PWG name and size in millimetres (0 when the
  // queue names none), and the least margins it prints with.
  std::string media;
  double widthMm = 0, heightMm = 0;
  double leftMm = 0, topMm = 0, rightMm = 0, bottomMm = 0;
  bool paused = false;  // the queue is stopped: jobs wait in it
  bool accepting = true;
};
CupsQueue QueryCupsQueue(const std::string& name);

struct CupsSubmission {
  int jobId = 0;      // 0 when the job was refused
  std::string error;  // why
  bool paused = false;
};
// Sends the PDF file as one job named title; media is the PWG name of its paper
// (none when empty).
CupsSubmission SubmitPdf(const std::string& queue, const std::string& pdfPath,
                         const std::string& title, const std::string& media);

// The PWG name of a paper of the printer setup ("A4", "A5", "Letter", "Legal"),
// and the setup's paper of a size in millimetres ("" when none is that size).
std::string PwgMediaOf(const std::string& paper);
std::string PaperOfSize(double widthMm, double heightMm);

}  // namespace platform
