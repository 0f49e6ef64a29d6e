/*
 * A web view whose every navigation passes one callback before it loads. Navigate records the
 * target, turns it into a URL, drops web addresses while the process-wide switch is off, asks the
 * callback and then loads through BrowserPage. BrowserPage sends every other navigation to the
 * same callback. It also drops or refuses JavaScript dialogs while the pane is silent.
 */
#include "platform/BrowserPane.h"

#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace vt {

namespace {
// A switch shared by every pane in the process and read only in Navigate; it starts enabled.
bool& webAddressesEnabled() {
    static bool enabled = true;
    return enabled;
}
}  // namespace

void TCppWebBrowser::setWebAddressesEnabled(bool enabled) { webAddressesEnabled() = enabled; }

TCppWebBrowser::TCppWebBrowser(QWidget* parent) : QWebEngineView(parent) {
    setPage(new BrowserPage(this));
    // Pages written by the program carry no charset: they are GB18030 (a superset of GBK).
    settings()->setDefaultTextEncoding(QStringLiteral("GB18030"));
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    connect(this, &QWebEngineView::loadFinished, this, [this](bool) { emit DocumentComplete(); });
}

void TCppWebBrowser::setSilent(bool silent) {
    silent_ = silent;
    settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
}

// Absolute paths become file URLs; anything else goes to fromUserInput, which adds a scheme to a
// bare host name.
QUrl TCppWebBrowser::urlFor(const QString& target) {
    if (target.startsWith(QLatin1Char('/'))) return QUrl::fromLocalFile(target);
    return QUrl::fromUserInput(target);
}

void TCppWebBrowser::Navigate(const QString& target) {
    // Every requested target is recorded, even one refused below.
    navigations_.append(target);
    QUrl url = urlFor(target);
    // With web addresses switched off only local files load; the refusal is silent, and the
    // callback is not asked.
    if (!url.isLocalFile() && !webAddressesEnabled()) return;
    if (!beforeNavigate(url)) return;
    // The program's own navigation has passed the before-navigate event already.
    static_cast<BrowserPage*>(page())->load(url);
}

bool TCppWebBrowser::beforeNavigate(const QUrl& url) {
    // With no callback every navigation is allowed. The callback gets a local path for file URLs
    // and the full URL otherwise, and cancels by setting its flag.
    bool cancel = false;
    if (beforeNavigate_) {
        QString text = url.isLocalFile() ? url.toLocalFile() : url.toString();
        beforeNavigate_(text, cancel);
    }
    return !cancel;
}

BrowserPage::BrowserPage(TCppWebBrowser* pane) : QWebEnginePage(pane), pane_(pane) {}

bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // Loads started by Navigate were announced there; everything else (link clicks, form
    // posts, redirects, frames) is announced here.
    if (type == NavigationTypeTyped) return true;
    Q_UNUSED(isMainFrame);
    return pane_->beforeNavigate(url);
}

// While silent, alerts are dropped and confirm and prompt answer false, as if cancelled.
void BrowserPage::javaScriptAlert(const QUrl& origin, const QString& msg) {
    if (!pane_->silent()) QWebEnginePage::javaScriptAlert(origin, msg);
}

bool BrowserPage::javaScriptConfirm(const QUrl& origin, const QString& msg) {
    return pane_->silent() ? false : QWebEnginePage::javaScriptConfirm(origin, msg);
}

bool BrowserPage::javaScriptPrompt(const QUrl& origin, const QString& msg,
                                   const QString& defaultValue, QString* result) {
    return pane_->silent() ? false
                           : QWebEnginePage::javaScriptPrompt(origin, msg, defaultValue, result);
}

}  // namespace vt
