// TEMPORARY definitions so the program links while the subsystem handlers are written.
#include "app/TForm1.h"

// Each weak definition gives way, at link time, to any ordinary definition of the same member in
// another object file; when there is none, the handler links to this empty body and a call does
// nothing.
__attribute__((weak)) void TForm1::bsSkinTabSheet1Show() {}
__attribute__((weak)) void TForm1::bsSkinButtonsBar1Sections0Items0Click() {}
__attribute__((weak)) void TForm1::bsSkinButtonsBar1Sections0Items1Click() {}
__attribute__((weak)) void TForm1::bsSkinButtonsBar1Sections0Items2Click() {}
__attribute__((weak)) void TForm1::bsSkinButtonsBar1Sections0Items3Click() {}
__attribute__((weak)) void TForm1::bsSkinButtonsBar1Sections0Items4Click() {}
__attribute__((weak)) void TForm1::bsSkinButton1Click() {}
// The column index is ignored.
__attribute__((weak)) void TForm1::DBGrid1TitleClick(int) {}
__attribute__((weak)) void TForm1::DBGrid1DblClick() {}
__attribute__((weak)) void TForm1::CppWebBrowser1DocumentComplete() {}
__attribute__((weak)) void TForm1::setUpQueryPage() {}
__attribute__((weak)) void TForm1::bsSkinButtonsBar1Sections1Click() {}
__attribute__((weak)) void TForm1::bsSkinButtonsBar1Sections1Items0Click() {}
__attribute__((weak)) void TForm1::bsSkinButtonsBar1Sections1Items1Click() {}
__attribute__((weak)) void TForm1::bsSkinButtonsBar1Sections1Items2Click() {}
__attribute__((weak)) void TForm1::bsSkinButtonsBar1Sections1Items3Click() {}
__attribute__((weak)) void TForm1::bsSkinButtonsBar1Sections1Items4Click() {}
__attribute__((weak)) void TForm1::bsSkinButtonsBar1Sections3Items0Click() {}
// The text parameters go unnamed and unread here, so a category, title or document name passed in
// has no effect through these bodies.
__attribute__((weak)) void TForm1::ShowPolicyCategory(const QString&) {}
__attribute__((weak)) void TForm1::ShowPolicyByTitle(const QString&) {}
__attribute__((weak)) void TForm1::ShowAboutDocument(const QString&) {}
// This body never writes the bool reference, so whatever value the caller put there before the
// call is what it reads back.
__attribute__((weak)) void TForm1::CppWebBrowser1BeforeNavigate2(const QString&, bool&) {}
__attribute__((weak)) void TForm1::bsSkinTabSheet3Show() {}
__attribute__((weak)) void TForm1::Button2Click() {}
__attribute__((weak)) void TForm1::Button3Click() {}
__attribute__((weak)) void TForm1::Button4Click() {}
__attribute__((weak)) void TForm1::Button5Click() {}
__attribute__((weak)) void TForm1::Button6Click() {}
__attribute__((weak)) void TForm1::setUpPolicyPages() {}
