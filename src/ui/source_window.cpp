#include "ui/source_window.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFont>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QStringDecoder>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <utility>

#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "ui/app_state.h"
#include "ui/diagram_window.h"
#include "ui/dialog_service.h"
#include "ui/picture_output.h"
#include "ui/print_module.h"
#include "ui/qt_text.h"

namespace quillmap {

namespace {

QString Q(const char* texte) { return QString::fromUtf8(texte); }

std::string LitOctets(const std::string& nom) {
  std::string systeme = NomSysteme(nom);
  std::optional<std::string> octets = LitFichier(systeme);
  if (!octets) throw IoError(SystemErrorMessage("Cannot read", systeme, ENOENT));
  return std::move(*octets);
}

// A file's bytes as text, with what is needed to write them back the same:
// UTF-8 when the file holds other bytes than ASCII and all of them make valid
// UTF-8, else Windows-1252 (the sources' own code page); CR LF line ends
// when the file has any.
struct TexteLu {
  QString Texte;  // line ends as "\n"
  bool Utf8 = true;
  bool CrLf = false;
};

TexteLu Decode(const std::string& octets) {
  TexteLu lu;
  // Stateless: a sequence cut short at the end of the file is an error, not
  // bytes kept for a next call. The initial byte order mark stays in the
  // text so that it is written back.
  QStringDecoder utf8(QStringConverter::Utf8,
                      QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
  lu.Texte = utf8(QByteArrayView(octets.data(), qsizetype(octets.size())));
  // Pure ASCII says nothing of the file's encoding. A Delphi source without
  // a byte order mark is Windows-1252, like the sources around it: a
  // character typed into it later is written that way.
  const bool ascii =
      std::all_of(octets.begin(), octets.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  lu.Utf8 = !utf8.hasError() && !ascii;
  if (!lu.Utf8) lu.Texte = QString::fromStdString(Cp1252ToUtf8(octets));
  lu.CrLf = octets.find("\r\n") != std::string::npos;
  if (lu.CrLf) lu.Texte.replace(Q("\r\n"), Q("\n"));
  return lu;
}

// The first character of texte that Windows-1252 cannot hold, with its line.
QString CaractereIntraduisible(const QString& texte) {
  int ligne = 1;
  for (uint code : texte.toUcs4()) {
    const char32_t c = char32_t(code);
    if (c == U'\n') ++ligne;
    QString caractere = QString::fromUcs4(&c, 1);
    std::string u = caractere.toStdString();
    if (Cp1252ToUtf8(Utf8ToCp1252(u)) != u) {
      return Q("\"%1\" (U+%2) on line %3")
          .arg(caractere, QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')))
          .arg(ligne);
    }
  }
  return {};
}

// The editor's text as the file's bytes. The raw text is used because the
// plain one turns no-break spaces into spaces, which would change the file.
std::string Encode(const QTextDocument& document, bool utf8, bool crLf, const std::string& systeme) {
  QString texte = document.toRawText();
  texte.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  if (crLf) texte.replace(Q("\n"), Q("\r\n"));
  std::string u = texte.toStdString();
  if (utf8) return u;
  std::string octets = Utf8ToCp1252(u);
  // Windows-1252 holds few characters; one that it cannot hold would become
  // "?" without a word, so the save is refused instead.
  if (Cp1252ToUtf8(octets) != u) {
    throw IoError("Cannot write " + systeme + ": the character " + CaractereIntraduisible(texte).toStdString() +
                  " cannot be written in the file's Windows-1252 encoding; the file is unchanged");
  }
  return octets;
}

// The text in pages of the printable area, long lines wrapped rather than
// cut at the paper's edge.
void ImprimeTexte(QPrinter& printer, const QString& texte) {
  QPainter painter;
  CommenceImpression(painter, printer);
  QTextDocument document;
  document.documentLayout()->setPaintDevice(&printer);
  // A size in points: a pixel size would be the printer's pixels, far smaller
  // than the screen's. 9.75 points are the window's 13 pixels at 96 dpi.
  QFont police(Q("Courier New"));
  police.setStyleHint(QFont::TypeWriter);
  police.setPointSizeF(9.75);
  document.setDefaultFont(police);
  document.setDocumentMargin(0);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  document.setDefaultTextOption(option);
  const QSizeF page = ZoneImprimable(printer).size();
  document.setPageSize(page);
  document.setPlainText(texte);
  for (int i = 0; i < document.pageCount(); ++i) {
    if (i > 0 && !static_cast<QPagedPaintDevice&>(printer).newPage()) throw ErreurImpression(printer, "no new page");
    painter.save();
    painter.translate(0, -i * page.height());
    document.drawContents(&painter, QRectF(QPointF(0, i * page.height()), page));
    painter.restore();
  }
  TermineImpression(painter, printer);
}

}  // namespace

TfEditeur::TfEditeur(QWidget* proprietaire) : QMainWindow(proprietaire, Qt::Window) {
  setAttribute(Qt::WA_DeleteOnClose);
  resize(696, 480);

  Source = new QPlainTextEdit(this);
  QFont police(Q("Courier New"));
  police.setStyleHint(QFont::TypeWriter);
  police.setPixelSize(13);
  Source->setFont(police);
  Source->setLineWrapMode(QPlainTextEdit::NoWrap);
  setCentralWidget(Source);

  // Every command shows its failure (a file that cannot be written, a
  // printer that cannot start) and leaves the window as it was.
  auto item = [this](QMenu* menu, const char* texte, const char* raccourci, void (TfEditeur::*commande)()) {
    QAction* a = menu->addAction(Q(texte));
    if (raccourci != nullptr) a->setShortcut(QKeySequence(Q(raccourci)));
    connect(a, &QAction::triggered, this, [this, commande] { Execute([&] { (this->*commande)(); }); });
    return a;
  };

  QMenu* fichier = menuBar()->addMenu(Q("&File"));
  Close1 = item(fichier, "&Close", nullptr, &TfEditeur::Close1Click);
  Save1 = item(fichier, "&Save", "Ctrl+S", &TfEditeur::Save1Click);
  Saveas1 = item(fichier, "Save &as...", nullptr, &TfEditeur::Saveas1Click);
  Print1 = item(fichier, "&Print", nullptr, &TfEditeur::Print1Click);
  Printersetup1 = item(fichier, "Printer...", nullptr, &TfEditeur::Printersetup1Click);

  Edit1 = menuBar()->addMenu(Q("&Edit"));
  Cut1 = Edit1->addAction(Q("&Cut"));
  Cut1->setShortcut(QKeySequence(Q("Ctrl+X")));
  connect(Cut1, &QAction::triggered, Source, &QPlainTextEdit::cut);
  Copy1 = Edit1->addAction(Q("C&opy"));
  Copy1->setShortcut(QKeySequence(Q("Ctrl+C")));
  connect(Copy1, &QAction::triggered, Source, &QPlainTextEdit::copy);
  Paste1 = Edit1->addAction(Q("&Paste"));
  Paste1->setShortcut(QKeySequence(Q("Ctrl+V")));
  connect(Paste1, &QAction::triggered, Source, &QPlainTextEdit::paste);
  Delete1 = Edit1->addAction(Q("&Delete"));
  Delete1->setShortcut(QKeySequence(Q("Ctrl+D")));
  connect(Delete1, &QAction::triggered, this, [this] { Source->textCursor().removeSelectedText(); });
  Edit1->addSeparator();
  Selectall1 = Edit1->addAction(Q("&Select all"));
  Selectall1->setShortcut(QKeySequence(Q("Ctrl+A")));
  connect(Selectall1, &QAction::triggered, Source, &QPlainTextEdit::selectAll);
  connect(Edit1, &QMenu::aboutToShow, this, &TfEditeur::Edit1Click);
  // The shortcuts work with the menu closed: its states follow the selection
  // and the clipboard too, or Ctrl+D would keep the state of the last time
  // the menu opened. Only their changes are followed: asking the clipboard
  // at every step of a mouse drag is a round trip to the X server each time.
  connect(Source, &QPlainTextEdit::copyAvailable, this, &TfEditeur::SuitSelection);
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TfEditeur::SuitPressePapiers);

  Reveniraudiagramme1 = menuBar()->addAction(Q("Back to diagram"));
  connect(Reveniraudiagramme1, &QAction::triggered, this, &TfEditeur::Retour1Click);

  // Text not yet saved shows in the caption.
  connect(Source->document(), &QTextDocument::modificationChanged, this, [this] { MontreLegende(); });

  Edit1Click();
}

TfEditeur::~TfEditeur() {
  if (Fichier != nullptr) Fichier->Editeur = nullptr;
  Fichier = nullptr;
  // The diagram window clears fQuillmap as it goes, before its children.
  if (RetourAuDiagramme && !QCoreApplication::closingDown() && fQuillmap != nullptr) {
    fQuillmap->show();
    fQuillmap->raise();
  }
}

void TfEditeur::ChargeFichier(const std::string& nomFichier) {
  // A unit found in the current directory has a relative name; the next
  // load changes that directory, and Save must still write this file.
  const std::string nom = ExpandeChemin(nomFichier);
  TexteLu lu = Decode(LitOctets(nom));
  NomFichier = nom;
  Legende = DeModele(nom);
  EncodageUtf8 = lu.Utf8;
  FinsCrLf = lu.CrLf;
  Source->setPlainText(lu.Texte);
  Source->moveCursor(QTextCursor::Start);
  Source->document()->setModified(false);
  MontreLegende();
}

void TfEditeur::MontreLegende() {
  setWindowTitle(Source->document()->isModified() ? Legende + QLatin1Char('*') : Legende);
}

void TfEditeur::Montre() {
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void TfEditeur::OublieUnite() { Fichier = nullptr; }

void TfEditeur::Close1Click() { close(); }

void TfEditeur::Save1Click() {
  std::string systeme = NomSysteme(NomFichier);
  RemplaceFichier(systeme, Encode(*Source->document(), EncodageUtf8, FinsCrLf, systeme));
  Source->document()->setModified(false);
}

void TfEditeur::Saveas1Click() {
  FileDialogSpec spec;
  spec.NomFichier = QString::fromStdString(NomSysteme(NomFichier));
  spec.ConfirmeEcrasement = true;
  std::optional<QString> choisi = Dialogs().SauveFichier(this, spec);
  if (!choisi) return;
  // Names inside the program are Windows-1252: a name it cannot hold would
  // be written somewhere else, with "?" in place of its characters.
  std::string nom = VersModeleNom(*choisi);
  if (Fichier != nullptr) Fichier->Editeur = nullptr;
  Fichier = nullptr;
  NomFichier = nom;
  Legende = QFileInfo(*choisi).fileName();
  MontreLegende();
  Save1Click();
}

void TfEditeur::Print1Click() {
  if (!Imprimante) Imprimante = NouvelleImprimante();
  if (!Dialogs().Imprime(this, *Imprimante)) return;
  NommeDocumentImprime(*Imprimante, DeModele(NomFichier));
  ImprimeTexte(*Imprimante, Source->toPlainText());
}

void TfEditeur::Printersetup1Click() {
  if (!Imprimante) Imprimante = NouvelleImprimante();
  Dialogs().RegleImprimante(this, *Imprimante);
}

void TfEditeur::Edit1Click() {
  SuitPressePapiers();
  SuitSelection(Source->textCursor().hasSelection());
}

void TfEditeur::SuitSelection(bool selection) {
  Cut1->setEnabled(selection);
  Copy1->setEnabled(selection);
  Delete1->setEnabled(selection);
}

void TfEditeur::SuitPressePapiers() {
  const QMimeData* donnees = QApplication::clipboard()->mimeData();
  Paste1->setEnabled(donnees != nullptr && donnees->hasText());
}

void TfEditeur::Retour1Click() {
  if (fQuillmap == nullptr) return;
  fQuillmap->activateWindow();
  fQuillmap->setFocus();
}

bool TfEditeur::FermeTous(QWidget* proprietaire) {
  for (TfEditeur* f : proprietaire->findChildren<TfEditeur*>(Qt::FindDirectChildrenOnly)) {
    // Closed because the diagram window itself is closing: it must not come
    // back when the source window goes.
    f->RetourAuDiagramme = false;
    if (f->isVisible() && !f->close()) {
      f->RetourAuDiagramme = true;
      return false;
    }
  }
  return true;
}

void TfEditeur::closeEvent(QCloseEvent* e) {
  if (Source->document()->isModified()) {
    QMessageBox::StandardButton reponse =
        Dialogs().Message(this, QMessageBox::Question, Q("Quillmap"),
                          Q("Save modifications in %1?").arg(DeModele(NomFichier)),
                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (reponse != QMessageBox::Yes && reponse != QMessageBox::No) {
      e->ignore();
      return;
    }
    // A save that fails keeps the window, and the text, open.
    if (reponse == QMessageBox::Yes && !Execute([this] { Save1Click(); })) {
      e->ignore();
      return;
    }
  }
  // The window goes at the next turn of the event loop: the unit opens a
  // new one from now on rather than showing this one again.
  if (Fichier != nullptr) Fichier->Editeur = nullptr;
  Fichier = nullptr;
  e->accept();
}

bool TfEditeur::Execute(const std::function<void()>& commande) {
  try {
    commande();
    return true;
  } catch (const std::exception& e) {
    Dialogs().Message(this, QMessageBox::Critical, Q("Quillmap"), QString::fromUtf8(e.what()), QMessageBox::Ok);
    return false;
  }
}

void InstalleEditeurs(QWidget* proprietaire) {
  CreateurEditeur = [proprietaire](TFile& unite) -> TFenetreSource* {
    auto* fenetre = new TfEditeur(proprietaire);
    try {
      fenetre->ChargeFichier(unite.NomComplet);
    } catch (...) {
      // No window half made: the caller shows the error naming the file.
      delete fenetre;
      throw;
    }
    fenetre->Fichier = &unite;
    fenetre->show();
    return fenetre;
  };
}

}  // namespace quillmap
