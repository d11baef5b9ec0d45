// The ground of the report tests: a print service whose devices are recording
// contexts of a fixed page (A4 at 300 dpi unless asked otherwise) that keep every
// sheet's drawing calls, a known chart, and settings from the defaults.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "app/reports/printprogress.h"
#include "app/reports/reportframe.h"
#include "app/tests/appqt.h"
#include "model/settings.h"
#include "model/utilities.h"
#include "platform/base/datadir.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/printerdc.h"
#include "platform/ui/recordingdc.h"

namespace app::testing {

using platform::DrawCall;

constexpr centisec Deg = 360000;

// What the recording devices of one job did.
struct RecordingJob {
  int Width = 2480;  // A4 at 300 dpi
  int Height = 3508;
  int Dpi = 300;
  std::vector<std::vector<DrawCall>> Sheets;  // in the order they were ended
  std::vector<std::string> Log;               // the document and page calls
  int Stray = 0;                              // drawing calls made outside a sheet
  int Contexts = 0;                           // devices made
  bool Abandoned = false;
  bool FailCreate = false;  // no device can be made
  bool FailStartDoc = false;
  int FailStartPageAt = 0;  // the sheet number (from 1) whose StartPage fails
  bool NoJob = false;       // the entry names no printer
};

class RecordingDevice : public PrintDevice {
 public:
  explicit RecordingDevice(std::shared_ptr<RecordingJob> job)
      : job_(std::move(job)), dc_(job_->Width, job_->Height, job_->Dpi, job_->Dpi) {}
  platform::DeviceContext& Dc() override { return dc_; }
  int StartDoc(const std::string&) override {
    job_->Log.push_back("StartDoc");
    if (job_->FailStartDoc) return platform::SP_ERROR;
    inDoc_ = true;
    Flush();
    return 1;
  }
  int StartPage() override {
    if (!inDoc_ || job_->Abandoned) return platform::SP_ERROR;
    if (inPage_) return 1;
    if (Aborted()) return platform::SP_APPABORT;
    if (job_->FailStartPageAt == static_cast<int>(job_->Sheets.size()) + 1) {
      job_->Log.push_back("StartPage failed");
      return platform::SP_ERROR;
    }
    job_->Log.push_back("StartPage");
    Flush();
    inPage_ = true;
    return 1;
  }
  int EndPage() override {
    if (!inDoc_ || job_->Abandoned) return platform::SP_ERROR;
    if (Aborted()) return platform::SP_APPABORT;
    job_->Log.push_back("EndPage");
    EndSheet();
    return 1;
  }
  int EndDoc() override {
    if (!inDoc_ || job_->Abandoned) return platform::SP_ERROR;
    if (Aborted()) return platform::SP_APPABORT;
    job_->Log.push_back("EndDoc");
    EndSheet();
    inDoc_ = false;
    return 1;
  }
  void SetAbortProc(std::function<bool()> proc) override { abort_ = std::move(proc); }
  ~RecordingDevice() override {
    if (inDoc_) Abandon();
  }

 private:
  bool Aborted() {
    if (abort_ && !abort_()) {
      Abandon();
      return true;
    }
    return false;
  }
  void Abandon() {
    job_->Log.push_back("Abandoned");
    job_->Abandoned = true;
    job_->Sheets.clear();
    inDoc_ = inPage_ = false;
  }
  // Calls made between sheets are stray.
  void Flush() {
    job_->Stray += static_cast<int>(dc_.Calls().size());
    dc_.Clear();
  }
  void EndSheet() {
    if (!inPage_) return Flush();
    job_->Sheets.push_back(dc_.Calls());
    dc_.Clear();
    inPage_ = false;
  }

  std::shared_ptr<RecordingJob> job_;
  platform::RecordingDC dc_;
  std::function<bool()> abort_;
  bool inDoc_ = false;
  bool inPage_ = false;
};

inline PrintService RecordingService(std::shared_ptr<RecordingJob> job) {
  PrintService s;
  s.OpenJob = [job](const PrinterEntry&) -> std::shared_ptr<void> {
    if (job->NoJob) return nullptr;
    return job;
  };
  s.CreateDC = [job](const PrinterEntry&) -> std::unique_ptr<PrintDevice> {
    if (job->FailCreate) return nullptr;
    ++job->Contexts;
    return std::make_unique<RecordingDevice>(job);
  };
  return s;
}

// The texts drawn on a sheet, in order.
inline std::vector<const DrawCall*> Texts(const std::vector<DrawCall>& sheet) {
  std::vector<const DrawCall*> texts;
  for (const DrawCall& c : sheet)
    if (c.kind == DrawCall::Text) texts.push_back(&c);
  return texts;
}

inline const DrawCall* FindText(const std::vector<DrawCall>& sheet, const std::string& text) {
  for (const DrawCall& c : sheet)
    if (c.kind == DrawCall::Text && c.text == text) return &c;
  return nullptr;
}

// Ascendant 10 Cancer, MC 3 Aries, sidereal time 14.5 hours at 8 32 E, 47 22 N.
// Aspects within one degree: Sun trine Moon, Sun opposite Mars, Moon sextile
// Mars, Mercury quincunx Pluto, Jupiter conjunct Saturn.
inline model::Horoscope KnownHoroscope() {
  model::Horoscope h;
  const int lon[11] = {10, 130, 286, 127, 190, 178, 178, 296, 192, 76, 232};
  for (int p = 0; p < 11; ++p) h.Lon[static_cast<std::size_t>(p)] = lon[p] * Deg;
  const int cusp[15] = {0, 100, 125, 152, 183, 215, 248, 280, 305, 332, 3, 35, 68, 100, 3};
  for (int c = 1; c <= 14; ++c) h.Cusp[static_cast<std::size_t>(c)] = cusp[c] * Deg;
  h.OrbKind = model::OrbNatal;
  h.SiderealTime = 14.5;
  h.Longitude = 8.0 + 32.0 / 60;
  h.Latitude = 47.0 + 22.0 / 60;
  return h;
}

inline model::PersonRecord KnownPerson(const std::string& name = "Muster, Hans") {
  model::PersonRecord p;
  model::ClearPersonRecord(p);
  p.Name.Assign(name);
  p.BirthPlace.Assign("Zurich");
  p.BirthDate = model::MakePackedDate(1960, 3, 7);
  p.BirthTime = model::MakePackedTime(14, 30);
  p.TimeKind = model::TimeNormal;
  return p;
}

// A transit chart of the known person: the second data set 10 degrees further on.
inline ReportChart TransitChart() {
  model::Horoscope h2 = KnownHoroscope();
  for (int p = 0; p < 11; ++p) {
    auto& lon = h2.Lon[static_cast<std::size_t>(p)];
    lon = (lon + 10 * Deg) % model::FullCircle;
  }
  h2.OrbKind = model::OrbTransit;
  model::PersonRecord transit = KnownPerson("Transit");
  transit.BirthPlace.Assign("Transit");
  transit.BirthTime = model::MakePackedTime(12, 0);
  transit.TimeKind = model::TimeGmt;
  const model::Horoscope h1 = KnownHoroscope();
  return MakeReportChart(ChartTransit, KnownPerson(), transit, h1, &h2);
}

inline ReportChart NatalChart(const std::string& name = "Muster, Hans") {
  return MakeReportChart(ChartRadix, KnownPerson(name), model::PersonRecord{}, KnownHoroscope(),
                         nullptr);
}

// Settings from the defaults (every aspect on, orbs of one degree), fixed date
// and time formats, message boxes answered and kept.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    ASSERT_TRUE(dir_.isValid());
    platform::SetProgramDirectory(dir_.path().toStdString());
    model::LoadSettings();
    for (auto& kind : model::Settings.Orbs)
      for (auto& planet : kind)
        for (auto& orb : planet) orb = 1.0;
    model::Settings.AspectSwitches.fill(true);
    model::Settings.ColorPrint = false;
    model::DatePicture = platform::KitDateFormat{1, '.', platform::DateOrderDayMonthYear, 0};
    model::TimePicture = platform::KitTimeFormat{1, 0, ':', 1};
    job = std::make_shared<RecordingJob>();
    SetPrintService(RecordingService(job));
    platform::SetMessageBoxAnswer([this](const platform::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return answer;
    });
  }
  void TearDown() override {
    SetPrintService({});
    SetPrintStatusObserver({});
    platform::SetMessageBoxAnswer({});
    platform::SetProgramDirectory("");
  }

  // A frame on the recording service, begun; null (and a failure) when it cannot be.
  std::unique_ptr<ReportFrame> Begin(ReportChart chart = TransitChart()) {
    auto f = std::make_unique<ReportFrame>(nullptr, std::move(chart),
                                           PrinterEntry{"Recorder", "REC", "LPT1:"});
    f->UsesTexts = false;
    f->Title = "Transit-Chart";
    f->SecondPersonLine = PersonLineKind::Transit;
    if (!f->Begin()) {
      ADD_FAILURE() << "the frame did not begin";
      return nullptr;
    }
    return f;
  }

  QTemporaryDir dir_;
  std::shared_ptr<RecordingJob> job;
  std::vector<std::string> boxes;
  int answer = platform::IDOK;
};

}  // namespace app::testing
