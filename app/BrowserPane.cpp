#include "app/BrowserPane.h"

#include <QDir>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "platform/ExeDir.h"
#include "ui/HandlerGuard.h"

namespace vt {

namespace {
bool& webAddressesEnabled() {
    static bool enabled = true;
    return enabled;
}

// A javascript: link runs in the page without ever asking to navigate, so the pane stops its
// click before the page acts on it (in a world of its own, out of the page's scripts' reach).
QWebEngineScript scriptLinkGuard() {
    QWebEngineScript guard;
    guard.setName(QStringLiteral("pane-script-links"));
    guard.setInjectionPoint(QWebEngineScript::DocumentCreation);
    guard.setWorldId(QWebEngineScript::ApplicationWorld);
    guard.setRunsOnSubFrames(true);
    guard.setSourceCode(QStringLiteral(
        "document.addEventListener('click', function (e) {"
        " var a = e.target && e.target.closest ? e.target.closest('a[href], area[href]') : null;"
        " if (a && a.protocol === 'javascript:') e.preventDefault();"
        "}, true);"));
    return guard;
}
}  // namespace

void TCppWebBrowser::setWebAddressesEnabled(bool enabled) { webAddressesEnabled() = enabled; }

TCppWebBrowser::TCppWebBrowser(QWidget* parent) : QWebEngineView(parent) {
    setPage(new BrowserPage(this));
    // Pages written by the program carry no charset: they are GB18030 (a superset of GBK).
    settings()->setDefaultTextEncoding(QStringLiteral("GB18030"));
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    page()->scripts().insert(scriptLinkGuard());
    connect(this, &QWebEngineView::loadFinished, this,
            guarded([this](bool) { emit DocumentComplete(); }));
}

void TCppWebBrowser::setSilent(bool silent) {
    silent_ = silent;
    settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
}

QUrl TCppWebBrowser::urlFor(const QString& target) {
    if (target.startsWith(QLatin1Char('/'))) return QUrl::fromLocalFile(target);
    return QUrl::fromUserInput(target);
}

bool TCppWebBrowser::contentMayOpen(const QUrl& url) {
    if (url.scheme().compare(QLatin1String("javascript"), Qt::CaseInsensitive) == 0) return false;
    if (!url.isLocalFile()) return true;
    const QString path = QDir::cleanPath(url.toLocalFile());
    return path.startsWith(exeDir());  // exeDir() ends with its separator
}

void TCppWebBrowser::Navigate(const QString& target) {
    navigations_.append(target);
    QUrl url = urlFor(target);
    if (!url.isLocalFile() && !webAddressesEnabled()) return;
    if (!beforeNavigate(url)) return;
    // The program's own navigation has passed the before-navigate event already.
    static_cast<BrowserPage*>(page())->load(url);
}

bool TCppWebBrowser::beforeNavigate(const QUrl& url) {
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
    // The web engine asks this from its own event: an error in the before-navigate handler is
    // shown here and the navigation does not happen.
    bool accept = false;
    runGuarded([&] {
        // Documents come from the database: they may not open the user's other files.
        accept = pane_->beforeNavigate(url) && TCppWebBrowser::contentMayOpen(url);
    });
    return accept;
}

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
