// The policy pages (composed category, title and about pages), the interception of their links,
// and the authoring page.

#include <QDir>
#include <QFile>
#include <QTextDocument>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <functional>

#include "app/TForm1.h"
#include "database/GuardedLoad.h"
#include "database/Statements.h"
#include "platform/AnsiCodec.h"
#include "platform/Errors.h"
#include "platform/ExeDir.h"
#include "policy/LinkTarget.h"
#include "policy/PageComposer.h"
#include "ui/Dialogs.h"
#include "ui/HandlerGuard.h"

namespace {

const QString kInserted = QStringLiteral("当前信息入库成功！");
const QString kModified = QStringLiteral("当前信息修改成功！");

const QString kOverview = QStringLiteral("招生政策");
const QString kTitleColumn = QStringLiteral("文件标题");
const QString kContentColumn = QStringLiteral("内容");

QString scratchPath() { return vt::exeDir() + QStringLiteral("test.html"); }

// Creates or truncates the scratch page and writes the bytes whole.
void writeScratchPage(const QByteArray& bytes) {
    QFile file(scratchPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw vt::FileError(
            QStringLiteral("Cannot create file \"%1\". %2")
                .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    if (file.write(bytes) != bytes.size())
        throw vt::FileError(QStringLiteral("Unable to write to %1").arg(file.fileName()));
}

// The memo's text as the document's bytes: lines joined by CR LF, no break added at the end.
QByteArray memoBytes(const QPlainTextEdit* memo) {
    QString text = memo->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return vt::toAnsi(text);
}

// The read statement of the authoring page: by title and category, both matched literally.
QString authoringStatement(const QString& title, const QString& category) {
    return vt::sql::kPolicyReadHead + vt::sql::quoted(title) + vt::sql::kPolicyReadMiddle +
           vt::sql::quoted(category) + vt::sql::kQuoteEnd;
}

// Reads the first row's document with `statement` on ADO and shows the page `compose` makes
// of it; the channel is closed afterwards. No row: the message, nothing written, ADO left open.
void showComposedPage(TForm1& form, const QString& statement,
                      const std::function<QByteArray(const QByteArray&)>& compose) {
    vt::TADOQuery& ado = *form.ADO;
    bool shown = false;
    vt::guardedLoad(ado, statement, [&] {
        if (!vt::requireRows(ado)) return;
        ado.First();
        writeScratchPage(compose(ado.FieldBlob(kContentColumn)));
        form.CppWebBrowser1->Navigate(scratchPath());
        shown = true;
    });
    if (shown) ado.Close();
}

}  // namespace

void TForm1::setUpPolicyPages() {
    HtmlHead = vt::policy::htmlHead(vt::exeDir());
    HtmlMiddle = vt::policy::htmlMiddle();
    HtmlTail = vt::policy::htmlTail();

    // Local pages (the composed pages, the preview, the cover page):
    // - the composed pages give each column a width in percent plus a padding, so the two add
    //   up to a whole line only when the padding lies inside the width. The web view lays out
    //   pages without a document type with the padding outside, which would push the right
    //   column below the left one; the two columns get the inside measure.
    // - every page is written to the same file, and the web view would reopen it at the place
    //   the page before was scrolled to; a newly shown document starts at its top.
    QWebEngineScript columns;
    columns.setName(QStringLiteral("policy-local-pages"));
    columns.setInjectionPoint(QWebEngineScript::DocumentCreation);
    columns.setWorldId(QWebEngineScript::MainWorld);
    columns.setRunsOnSubFrames(false);
    columns.setSourceCode(QStringLiteral(
        "if (location.protocol === 'file:') {"
        " const sheet = new CSSStyleSheet();"
        " sheet.replaceSync('#a.jybzc_left, #b.jybzc_right { box-sizing: border-box; }');"
        " document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];"
        " history.scrollRestoration = 'manual';"
        "}"));
    CppWebBrowser1->page()->scripts().insert(columns);

    CppWebBrowser1->setBeforeNavigate2([this](const QString& target, bool& cancel) {
        CppWebBrowser1BeforeNavigate2(target, cancel);
    });

    connect(Button2, &QPushButton::clicked, this, vt::guarded([this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, vt::guarded([this] { Button3Click(); }));
    connect(Button4, &QPushButton::clicked, this, vt::guarded([this] { Button4Click(); }));
    connect(Button5, &QPushButton::clicked, this, vt::guarded([this] { Button5Click(); }));
    connect(Button6, &QPushButton::clicked, this, vt::guarded([this] { Button6Click(); }));
}

// ---- side bar ----

void TForm1::bsSkinButtonsBar1Sections1Click() {
    showPage(bsSkinTabSheet2);
    ShowPolicyCategory(kOverview);
}

void TForm1::bsSkinButtonsBar1Sections1Items0Click() {
    showPage(bsSkinTabSheet2);
    ShowPolicyCategory(QStringLiteral("国家政策"));
}

void TForm1::bsSkinButtonsBar1Sections1Items1Click() {
    showPage(bsSkinTabSheet2);
    ShowPolicyCategory(QStringLiteral("浙江政策"));
}

void TForm1::bsSkinButtonsBar1Sections1Items2Click() {
    showPage(bsSkinTabSheet2);
    ShowPolicyCategory(QStringLiteral("自招政策"));
}

void TForm1::bsSkinButtonsBar1Sections1Items3Click() {
    showPage(bsSkinTabSheet2);
    ShowPolicyCategory(QStringLiteral("三位一体"));
}

void TForm1::bsSkinButtonsBar1Sections1Items4Click() {
    showPage(bsSkinTabSheet2);
    ShowPolicyCategory(QStringLiteral("专家解读"));
}

void TForm1::bsSkinButtonsBar1Sections3Items0Click() {
    AboutTitle = QStringLiteral("软件说明");
    showPage(bsSkinTabSheet2);
    ShowAboutDocument(AboutTitle);
}

// ---- composed pages ----

void TForm1::ShowPolicyCategory(const QString& category) {
    const QString statement = category == kOverview
                                  ? vt::sql::kPolicyOverview
                                  : vt::sql::kPolicyCategoryHead + category + vt::sql::kQuoteEnd;
    bool shown = false;
    vt::guardedLoad(*ADO, statement, [&] {
        if (!vt::requireRows(*ADO)) return;  // pane and saved left column stay as they are
        QStringList titles;
        for (ADO->First(); !ADO->Eof(); ADO->Next()) titles << ADO->FieldText(kTitleColumn);
        CategoryPane = vt::policy::categoryPane(HtmlHead, titles, HtmlMiddle);
        ADO->First();
        writeScratchPage(
            vt::policy::categoryPage(CategoryPane, ADO->FieldBlob(kContentColumn), HtmlTail));
        CppWebBrowser1->Navigate(scratchPath());
        shown = true;
    });
    if (shown) ADO->Close();
}

void TForm1::ShowPolicyByTitle(const QString& title) {
    if (CategoryPane.isEmpty()) return;
    showComposedPage(*this,
                     vt::sql::kPolicyByTitleHead + vt::sql::quoted(title) + vt::sql::kQuoteEnd,
                     [this](const QByteArray& content) {
                         return vt::policy::titlePage(CategoryPane, content, HtmlTail);
                     });
}

void TForm1::ShowAboutDocument(const QString& title) {
    showComposedPage(*this, vt::sql::kPolicyAboutHead + vt::sql::quoted(title) + vt::sql::kQuoteEnd,
                     [](const QByteArray& content) { return vt::policy::aboutPage(content); });
}

// ---- links ----

void TForm1::CppWebBrowser1BeforeNavigate2(const QString& target, bool& cancel) {
    const vt::policy::LinkDecision decision = vt::policy::decideNavigation(target);
    if (!decision.cancel) return;
    cancel = true;
    if (decision.title) ShowPolicyByTitle(*decision.title);
}

// ---- authoring page ----

void TForm1::bsSkinTabSheet3Show() { hideOtherTabs(bsSkinTabSheet3); }

void TForm1::Button2Click() {
    const QByteArray bytes = memoBytes(Memo1);
    const std::optional<QString> failure = vt::guardedInsert([&] {
        ADOQuery1->Close();
        ADOQuery1->SetSQL(vt::sql::kPolicyInsert);
        ADOQuery1->SetParamText(QStringLiteral("分类"), ComboBox1->currentText());
        ADOQuery1->SetParamText(QStringLiteral("文件标题"), Edit1->text());
        ADOQuery1->SetParamBlob(kContentColumn, bytes);
        ADOQuery1->ExecSQL();
    });
    if (failure)
        vt::showPlainMessage(*failure);
    else
        vt::showAppMessage(kInserted);
}

void TForm1::Button3Click() {
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
    Edit1->clear();
    Memo1->clear();
}

void TForm1::Button4Click() {
    // Errors here are not caught: they reach the application's error box.
    writeScratchPage(memoBytes(Memo1));
    CppWebBrowser1->Navigate(scratchPath());
}

void TForm1::Button5Click() {
    const QString statement = authoringStatement(Edit1->text(), ComboBox1->currentText());
    Memo1->clear();
    vt::guardedLoad(*ADO, statement, [&] {
        if (!vt::requireRows(*ADO)) return;
        ADO->First();
        Memo1->setPlainText(
            vt::fromAnsi(vt::policy::adjustLineBreaks(ADO->FieldBlob(kContentColumn))));
    });  // ADO stays open on the row it found
}

void TForm1::Button6Click() {
    const QByteArray bytes = memoBytes(Memo1);
    const QString statement = authoringStatement(Edit1->text(), ComboBox1->currentText());
    bool written = false;
    const std::optional<QString> failure = vt::guardedModify([&] {
        if (ADO->Active()) ADO->Close();
        ADO->SetSQL(statement);
        ADO->Open();
        if (!vt::requireRows(*ADO)) return;
        ADO->First();
        ADO->Edit();
        ADO->SetFieldBlob(kContentColumn, bytes);
        ADO->Post();
        written = true;
    });
    if (failure)
        vt::showPlainMessage(*failure);
    else if (written)
        vt::showAppMessage(kModified);
}
