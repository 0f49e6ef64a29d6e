// The document-text step turns a stored document (any bytes from the database) into the lines
// of a policy page and of the authoring memo.

#include "fuzz/FuzzCheck.h"
#include "platform/AnsiCodec.h"
#include "policy/PageComposer.h"

using namespace vt::fuzz;

namespace {

// Every CR is followed by LF and every LF follows a CR.
bool onlyCrLf(const QByteArray& s) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && (i + 1 >= s.size() || s[i + 1] != '\n')) return false;
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) return false;
    }
    return true;
}

QByteArray withoutBreaks(QByteArray s) {
    s.replace('\r', QByteArray());
    s.replace('\n', QByteArray());
    return s;
}

// Line breaks in the stored text: CR LF is one, any other CR or LF is one each.
qsizetype breaks(const QByteArray& s) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        if (s[i] == '\r' || s[i] == '\n') ++n;
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray content = bytes(data, size);
    const qsizetype nul = content.indexOf('\0');
    const QByteArray text = nul < 0 ? content : content.left(nul);

    const QByteArray memo = vt::policy::adjustLineBreaks(content);
    const QByteArray page = vt::policy::documentText(content);

    for (const QByteArray& out : {memo, page}) {
        VT_FUZZ_CHECK(!out.contains('\0'));
        VT_FUZZ_CHECK(onlyCrLf(out));
        // Nothing but the line breaks changes.
        VT_FUZZ_CHECK(withoutBreaks(out) == withoutBreaks(text));
    }
    VT_FUZZ_CHECK(memo.count("\r\n") == breaks(text));

    VT_FUZZ_CHECK(page.isEmpty() == text.isEmpty());
    if (!page.isEmpty()) {
        VT_FUZZ_CHECK(page.endsWith("\r\n"));
        // One break added at the end exactly when the text did not end with one.
        const bool endsWithBreak = text.endsWith('\r') || text.endsWith('\n');
        VT_FUZZ_CHECK(page == (endsWithBreak ? memo : memo + "\r\n"));
    }
    // Already in page form: applying it again changes nothing.
    VT_FUZZ_CHECK(vt::policy::documentText(page) == page);
    VT_FUZZ_CHECK(vt::policy::adjustLineBreaks(memo) == memo);

    // The pages carry the document text whole, between their fixed parts.
    VT_FUZZ_CHECK(vt::policy::aboutPage(content) == page + "\r\n");
    const QString pane =
        vt::policy::categoryPane(vt::policy::htmlHead(QStringLiteral("/x/")),
                                 {QStringLiteral("标题")}, vt::policy::htmlMiddle());
    const QByteArray tail = vt::toAnsi(vt::policy::htmlTail()) + "\r\n";
    const QByteArray category = vt::policy::categoryPage(pane, content, vt::policy::htmlTail());
    VT_FUZZ_CHECK(category == vt::toAnsi(pane) + page + "\r\n" + tail);
    return 0;
}
