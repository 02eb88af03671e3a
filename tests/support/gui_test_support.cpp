/*
 * Gives window tests one offscreen QApplication and a dialog service that answers from queues.
 * Constructing a ScriptedDialogs installs it and destroying it reinstalls the service it replaced,
 * so nested instances must end in reverse order of creation. Most answers pass through Suivant,
 * which takes the next queued value or a default; Execute hands its window to a callback instead.
 */
#include "support/gui_test_support.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "render/gui_app.h"

namespace quillmap::test {

namespace {
// The offscreen platform says, at every window shown, what it cannot do.
void FiltreMessages(QtMsgType type, const QMessageLogContext& contexte, const QString& message) {
  if (message.startsWith(QStringLiteral("This plugin does not support"))) return;
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, contexte, message)));
}
}  // namespace

void AssureApplication() {
  if (QApplication::instance() != nullptr) return;
  // Qt chooses its platform while QApplication is constructed, so the variable has to be set
  // before that.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  AssureDossierExecution();
  qInstallMessageHandler(FiltreMessages);
  // QApplication keeps using argc and argv as long as it exists, so both are static.
  static int argc = 1;
  static char nom[] = "quillmap-tests";
  static char* argv[] = {nom, nullptr};
  new QApplication(argc, argv);
}

ScriptedDialogs::ScriptedDialogs() : previous_(InstallDialogs(this)) {}
ScriptedDialogs::~ScriptedDialogs() { InstallDialogs(previous_); }

namespace {
template <typename T>
T Suivant(std::deque<T>& q, T defaut) {
  if (q.empty()) return defaut;
  T v = q.front();
  q.pop_front();
  return v;
}
}  // namespace

std::optional<QString> ScriptedDialogs::OuvreFichier(QWidget*, const FileDialogSpec& spec) {
  SpecsVues.push_back(spec);
  return Suivant<std::optional<QString>>(Fichiers, std::nullopt);
}

std::optional<QString> ScriptedDialogs::SauveFichier(QWidget*, const FileDialogSpec& spec) {
  SpecsVues.push_back(spec);
  // Open and save dialogs share one queue: answers must be queued in the order in which the
  // dialogs will appear.
  return Suivant<std::optional<QString>>(Fichiers, std::nullopt);
}

bool ScriptedDialogs::Imprime(QWidget*, QPrinter& printer) {
  ++NbImpressions;
  if (AvantImpression) AvantImpression(printer);
  return Suivant(Impressions, true);
}

bool ScriptedDialogs::RegleImprimante(QWidget*, QPrinter& printer) {
  ++NbReglages;
  if (AvantImpression) AvantImpression(printer);
  // Takes its answer from the same queue as Imprime; only the counters tell the two apart.
  return Suivant(Impressions, true);
}

std::optional<QColor> ScriptedDialogs::Couleur(QWidget*, const QColor&) {
  return Suivant<std::optional<QColor>>(Couleurs, std::nullopt);
}

std::optional<QString> ScriptedDialogs::Saisie(QWidget*, const QString&, const QString& invite, const QString&) {
  InvitesVues.push_back(invite);
  return Suivant<std::optional<QString>>(Saisies, std::nullopt);
}

QMessageBox::StandardButton ScriptedDialogs::Message(QWidget*, QMessageBox::Icon icone, const QString& titre,
                                                     const QString& texte, QMessageBox::StandardButtons boutons,
                                                     bool bip) {
  Messages.push_back({icone, titre, texte, boutons, bip});
  QMessageBox::StandardButton defaut = QMessageBox::NoButton;
  // This order decides the default: with Yes, No and Cancel offered it is Yes. NoButton remains
  // when none of the four is offered.
  for (auto b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
    if (boutons.testFlag(b)) {
      defaut = b;
      break;
    }
  }
  return Suivant(Reponses, defaut);
}

int ScriptedDialogs::Execute(QDialog& fenetre) {
  FenetresVues.push_back(fenetre.windowTitle());
  if (SurExecute) return SurExecute(fenetre);
  return QDialog::Accepted;
}

bool ScriptedDialogs::OuvreUrl(const QUrl& url) {
  Urls.push_back(url);
  return true;
}

}  // namespace quillmap::test
