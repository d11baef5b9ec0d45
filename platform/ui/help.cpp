/*
 * Shows the program's help as HTML pages in one shared window. WinHelp turns a help file name and
 * a command into a page path through HelpPage, then gives it to the viewer set by SetHelpViewer
 * or, without one, to HelpWindow. OpenHelp tracks that window with a QPointer, so it reads as null
 * once the window is gone and the next request makes a new one.
 */
#include "platform/ui/help.h"

#include <QAction>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/base/datadir.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"

namespace platform {

namespace {

constexpr const char* HelpTitle = "Vaduzadi 2.0 Help";

std::function<bool(const std::string&)>& Viewer() {
  static std::function<bool(const std::string&)> viewer;
  return viewer;
}

// The program's help window: the pages with their links, Back and Forward.
class HelpWindow : public QWidget {
 public:
  explicit HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    // Closing deletes the window, which empties the pointer in OpenHelp; code that keeps the
    // widget beyond that would hold a dead one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(HelpTitle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    browser_ = new QTextBrowser(this);
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(false);
    QAction* back = bar->addAction("&Back", browser_, &QTextBrowser::backward);
    back->setShortcut(QKeySequence::Back);
    // There is no history yet; from here on the browser's two signals below switch the actions on
    // and off.
    back->setEnabled(false);
    QAction* forward = bar->addAction("&Forward", browser_, &QTextBrowser::forward);
    forward->setShortcut(QKeySequence::Forward);
    forward->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
      const QString title = browser_->documentTitle();
      setWindowTitle(title.isEmpty() ? QString(HelpTitle) : QString(HelpTitle) + " - " + title);
    });
    layout->addWidget(bar);
    layout->addWidget(browser_);
    resize(640, 560);
  }
  void Show(const QString& file) {
    browser_->setSource(QUrl::fromLocalFile(file));
    show();
    raise();
    activateWindow();
  }
  std::string Page() const { return browser_->source().toLocalFile().toStdString(); }

 protected:
  // Escape closes it, as it does the program's other windows.
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
      close();
      return;
    }
    QWidget::keyPressEvent(e);
  }

 private:
  QTextBrowser* browser_;
};

QPointer<HelpWindow>& OpenHelp() {
  static QPointer<HelpWindow> window;
  return window;
}

// The help window belongs to the window asking for help, so that a modal dialog's
// help can be read while the dialog runs.
QWidget* OwnerWidget(Window* owner) {
  // IsWindow stands first so that owner is not dereferenced when it fails the test. Without an
  // owner widget the help window becomes a top-level window of its own.
  if (!IsWindow(owner) || owner->Widget() == nullptr) return nullptr;
  return owner->Widget()->window();
}

}  // namespace

std::string HelpPage(const std::string& helpFile, UINT command, unsigned long data) {
  if (command != HELP_CONTEXT && command != HELP_INDEX) return {};
  std::string base = helpFile;
  // The extension gives way to a folder: "GUIDE.HLP" with HELP_CONTEXT and 12 becomes
  // help/GUIDE/12.html, and with HELP_INDEX help/GUIDE/index.html.
  const std::size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.erase(dot);
  const std::string page = "help/" + base + "/" +
                           (command == HELP_INDEX ? "index.html" : std::to_string(data) + ".html");
  // The data folder's page stands before the install's.
  const std::string own = ProgramDirectory() + page;
  if (QFileInfo::exists(QString::fromStdString(own))) return own;
  const std::string installed = InstallDataDirectory() + page;
  if (QFileInfo::exists(QString::fromStdString(installed))) return installed;
  // With neither file there the data folder's path is returned, so an empty result means an
  // unsupported command and not a missing page. WinHelp relies on this to name the page in its
  // message.
  return own;
}

bool WinHelp(Window* owner, const std::string& helpFile, UINT command, unsigned long data) {
  // Handled before HelpPage, which would give an empty page for it. It succeeds even when no help
  // window is open, and a set viewer is not called.
  if (command == HELP_QUIT) {
    if (OpenHelp() != nullptr) OpenHelp()->close();
    return true;
  }
  const std::string page = HelpPage(helpFile, command, data);
  if (page.empty()) return false;
  // The viewer gets the path before the existence test, so it must cope with a missing page
  // itself; its result becomes the result of WinHelp.
  if (Viewer()) return Viewer()(page);
  const QString file = QString::fromStdString(page);
  if (!QFileInfo::exists(file)) {
    MessageBox(owner, "The help page \"" + page + "\" cannot be found.", "Help",
               MB_ICONSTOP | MB_OK);
    return false;
  }
  QWidget* ownerWidget = OwnerWidget(owner);
  QPointer<HelpWindow>& help = OpenHelp();
  if (help == nullptr) {
    help = new HelpWindow(ownerWidget);
  } else if (help->parentWidget() != ownerWidget) {
    // setParent hides the window and moves it, so the place is saved and put back here, and Show
    // makes the window visible again.
    const QRect at = help->geometry();
    help->setParent(ownerWidget, Qt::Window);
    help->setGeometry(at);
  }
  help->Show(file);
  return true;
}

// An empty function brings back the built-in window.
void SetHelpViewer(std::function<bool(const std::string&)> viewer) { Viewer() = std::move(viewer); }

QWidget* HelpWindowWidget() { return OpenHelp().data(); }

std::string HelpWindowPage() { return OpenHelp() != nullptr ? OpenHelp()->Page() : std::string(); }

}  // namespace platform
