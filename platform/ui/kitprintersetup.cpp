/*
 * Lets the user pick a printer or a PDF file, a paper and an orientation, and stores the choice in
 * the profile. SetupWindow fills the controls from the stored entries, Browse and TakeQueuePaper
 * adjust them while the dialog is open, and CanClose checks the PDF folder, writes the entries and
 * then lets the dialog close. The printer names, the default and the queue state come through
 * three replaceable functions kept in function-local statics, so SetSetupPrinters has to run
 * before the dialog opens for its list to be shown.
 */
#include "platform/ui/kitprintersetup.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <array>

#include "platform/base/datadir.h"
#include "platform/base/profile.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/qtext.h"

namespace platform {

namespace {

constexpr int IdPrinter = 101;
constexpr int IdPdfPath = 102;
constexpr int IdBrowse = 103;
constexpr int IdPaper = 104;
constexpr int IdPortrait = 105;
constexpr int IdLandscape = 106;
// Serves as the list text, as the test for the PDF choice and as the device field of
// PdfDeviceEntry. SetupWindow adds the item last, which is why the code reaches it with count() -
// 1.
constexpr const char* kPdfChoice = "PDF file";
constexpr std::array<const char*, 4> kPapers = {"A4", "A5", "Letter", "Legal"};

// Returned by reference so that SetSetupPrinters can assign through it; the static inside is built
// on first use, whatever the order of initialisation.
std::function<std::vector<std::string>()>& PrinterList() {
  static std::function<std::vector<std::string>()> list;
  return list;
}

std::function<std::string()>& DefaultPrinter() {
  static std::function<std::string()> printer;
  return printer;
}

std::function<SystemPrinterState(const std::string&)>& PrinterState() {
  static std::function<SystemPrinterState(const std::string&)> state;
  return state;
}

std::vector<std::string> Printers() { return PrinterList() ? PrinterList()() : SystemPrinters(); }
std::string DefaultOne() { return DefaultPrinter() ? DefaultPrinter()() : DefaultSystemPrinter(); }
// Printers of the seam are asked of the seam only.
SystemPrinterState StateOf(const std::string& printer) {
  if (PrinterState()) return PrinterState()(printer);
  if (PrinterList()) return SystemPrinterState{};
  return QuerySystemPrinter(printer);
}

std::string DeviceEntry() {
  char buffer[512];
  GetProfileString("windows", "device", "", buffer, sizeof buffer);
  return buffer;
}

class PrinterSetupDialog : public Dialog {
 public:
  explicit PrinterSetupDialog(Window* owner) : Dialog(owner, "PrinterSetup") {
    BindCommand(IdBrowse, &PrinterSetupDialog::Browse);
  }

  void SetupWindow() override {
    QComboBox* printers = Combo(IdPrinter);
    for (const std::string& p : Printers()) printers->addItem(ToQString(p));
    printers->addItem(kPdfChoice);
    std::string device, driver, port;
    const bool known = SplitDeviceEntry(DeviceEntry(), device, driver, port);
    // Texts of the dialog and of WIN.INI are windows-1252, the folder's name the system's.
    std::string pdf = FromQString(QString::fromLocal8Bit(ProgramDirectory().c_str()) + "veroz.pdf");
    // Later rules win: the default printer, then the stored entry, then the last item. With
    // printers A and B the PDF item has index 2: a stored "B,CUPS,B" gives 1, a stored printer no
    // longer listed leaves the default, and a default not listed either gives -1 and so ends at 2.
    int current = printers->findText(ToQString(DefaultOne()));
    if (known && driver == kPdfDriver) {
      current = printers->count() - 1;
      pdf = port;
    } else if (known && printers->findText(ToQString(device)) >= 0) {
      current = printers->findText(ToQString(device));
    }
    // Without a printer of the system the PDF file is the choice.
    printers->setCurrentIndex(current >= 0 ? current : printers->count() - 1);
    SetDlgItemText(IdPdfPath, pdf);
    const PageSetup setup = ReadPageSetup();
    QComboBox* papers = Combo(IdPaper);
    for (const char* p : kPapers) papers->addItem(p);
    // findText gives -1 for a stored paper outside kPapers; the max turns that into the first
    // entry, A4.
    papers->setCurrentIndex(std::max(0, papers->findText(ToQString(setup.paper))));
    // A paper never chosen is the queue's own; a printer chosen brings its paper.
    if (!setup.paperChosen) TakeQueuePaper();
    // Connected after the initial selection, so only later changes of the printer reach
    // TakeQueuePaper and a stored paper survives the opening. The papers box is the context
    // object: the connection ends with it.
    QObject::connect(printers, &QComboBox::currentIndexChanged, papers,
                     [this](int) { TakeQueuePaper(); });
    CheckRadioButton(IdPortrait, IdLandscape, setup.landscape ? IdLandscape : IdPortrait);
  }

  // Returning false keeps the dialog open. The PDF path is checked before the first write, so a
  // refused path leaves the stored entries as they were; the notice about a paused queue follows
  // the writes and does not hold up closing.
  bool CanClose() override {
    const bool toPdf = Combo(IdPrinter)->currentText() == kPdfChoice;
    char path[512];
    GetDlgItemText(IdPdfPath, path, sizeof path);
    if (toPdf) {
      const QFileInfo file(ToQString(path));
      // The folder must exist, the file need not. A path ending in a slash has no file name and is
      // refused; a bare "out.pdf" is looked up in the working directory.
      if (file.fileName().isEmpty() || !file.absoluteDir().exists()) {
        MessageBox(this, "The folder of the PDF file does not exist.", Title(),
                   MB_OK | MB_ICONSTOP);
        GetDlgItem(IdPdfPath)->SetFocus();
        return false;
      }
    }
    const std::string entry =
        toPdf ? PdfDeviceEntry(path)
              : PrinterDeviceEntry(FromQString(Combo(IdPrinter)->currentText()));
    PageSetup setup;
    setup.paper = FromQString(Combo(IdPaper)->currentText());
    setup.landscape = IsDlgButtonChecked(IdLandscape) != 0;
    if (!WriteProfileString("windows", "device", entry.c_str()) || !WritePageSetup(setup)) {
      MessageBox(this, "The printer setup cannot be saved.", Title(), MB_OK | MB_ICONSTOP);
      return false;
    }
    if (!toPdf && StateOf(FromQString(Combo(IdPrinter)->currentText())).paused)
      MessageBox(this,
                 "The printer " + FromQString(Combo(IdPrinter)->currentText()) +
                     " is paused: reports wait in its queue until it is resumed.",
                 Title(), MB_OK | MB_ICONINFORMATION);
    return Dialog::CanClose();
  }

 private:
  // The cast gives null for any other kind of widget and the callers use the result unchecked, so
  // id must be that of a combo box.
  QComboBox* Combo(int id) const { return qobject_cast<QComboBox*>(GetDlgItem(id)->Widget()); }

  // Leaves the paper alone for the PDF choice, and when the queue reports no paper or one that is
  // not in the list.
  void TakeQueuePaper() {
    const QString printer = Combo(IdPrinter)->currentText();
    if (printer == kPdfChoice) return;
    const std::string paper = StateOf(FromQString(printer)).paper;
    const int at = Combo(IdPaper)->findText(ToQString(paper));
    if (!paper.empty() && at >= 0) Combo(IdPaper)->setCurrentIndex(at);
  }

  void Browse(Message&) {
    char path[512];
    GetDlgItemText(IdPdfPath, path, sizeof path);
    const QString chosen =
        QFileDialog::getSaveFileName(Widget(), QString(), ToQString(path), "PDF (*.pdf)");
    if (chosen.isEmpty()) return;
    SetDlgItemText(IdPdfPath, FromQString(chosen));
    // A chosen file also selects the PDF item. The change signal this may send does no harm to the
    // paper, since TakeQueuePaper returns early for that item.
    Combo(IdPrinter)->setCurrentIndex(Combo(IdPrinter)->count() - 1);
  }
};

}  // namespace

std::string PrinterDeviceEntry(const std::string& printer) { return printer + ",CUPS," + printer; }

std::string PdfDeviceEntry(const std::string& path) {
  return std::string(kPdfChoice) + "," + kPdfDriver + "," + path;
}

// All three are replaced together: a call without a state function also drops one set earlier.
void SetSetupPrinters(std::function<std::vector<std::string>()> printers,
                      std::function<std::string()> defaultPrinter,
                      std::function<SystemPrinterState(const std::string&)> state) {
  PrinterList() = std::move(printers);
  DefaultPrinter() = std::move(defaultPrinter);
  PrinterState() = std::move(state);
}

bool DLGPRINTERSETUP(Window* owner) {
  PrinterSetupDialog dialog(owner);
  return dialog.Execute() == IDOK;
}

}  // namespace platform
