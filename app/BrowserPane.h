#pragma once

#include <QStringList>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>

namespace vt {

// The embedded browser pane: one property (Silent), one operation (Navigate) and two events
// (BeforeNavigate2 before every navigation, DocumentComplete after a document has loaded).
class TCppWebBrowser : public QWebEngineView {
    Q_OBJECT
  public:
    explicit TCppWebBrowser(QWidget* parent = nullptr);

    // No dialogs of the pane's own (script alerts, confirmations, prompts).
    void setSilent(bool silent);
    bool silent() const { return silent_; }

    // A plain absolute path (a local file) or a web address. Returns at once; the document
    // loads while the event loop runs.
    void Navigate(const QString& target);

    // Raised before every navigation, the program's own and link clicks alike, with the
    // target as text; setting cancel keeps the current page.
    using BeforeNavigateHandler = std::function<void(const QString& target, bool& cancel)>;
    void setBeforeNavigate2(BeforeNavigateHandler handler) { beforeNavigate_ = std::move(handler); }

    // Every text given to Navigate, in order (for tests: where the pane was sent).
    const QStringList& navigations() const { return navigations_; }
    // Tests keep the pane off the network: web addresses are recorded but not loaded.
    static void setWebAddressesEnabled(bool enabled);

    // The URL the pane turns a Navigate text into.
    static QUrl urlFor(const QString& target);

    // Whether web content (a link, a script, a frame) may take the pane to `url`: never to a
    // javascript: URL, and to a local file only inside the program's own folder.
    static bool contentMayOpen(const QUrl& url);

  signals:
    void DocumentComplete();

  private:
    friend class BrowserPage;
    bool beforeNavigate(const QUrl& url);

    bool silent_ = false;
    BeforeNavigateHandler beforeNavigate_;
    QStringList navigations_;
};

class BrowserPage : public QWebEnginePage {
    Q_OBJECT
  public:
    explicit BrowserPage(TCppWebBrowser* pane);

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl& origin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {}

  private:
    TCppWebBrowser* pane_;
};

}  // namespace vt
