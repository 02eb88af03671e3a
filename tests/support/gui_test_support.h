#pragma once
// What the windows' tests share: a QApplication on the offscreen platform,
// and a dialog service that answers from a script and records every question.

#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "ui/dialog_service.h"

namespace quillmap::test {

// Creates the process's QApplication (offscreen) once; call in SetUp.
void AssureApplication();

struct MessageVu {
  QMessageBox::Icon Icone;
  QString Titre;
  QString Texte;
  QMessageBox::StandardButtons Boutons;
  bool Bip;
};

// Installed for the life of the object. Every answer comes from its queue;
// an empty queue gives the default said beside it.
class ScriptedDialogs : public DialogService {
 public:
  ScriptedDialogs();
  ~ScriptedDialogs() override;

  // Open and save dialogs (empty: cancelled).
  std::deque<std::optional<QString>> Fichiers;
  std::vector<FileDialogSpec> SpecsVues;
  // Print and printer setup (empty: confirmed). AvantImpression, when set,
  // runs on the printer before the answer (tests point it at a PDF file).
  std::deque<bool> Impressions;
  std::function<void(QPrinter&)> AvantImpression;
  int NbImpressions = 0;
  int NbReglages = 0;
  // Colour dialog (empty: cancelled).
  std::deque<std::optional<QColor>> Couleurs;
  // Input boxes (empty: cancelled); the prompts seen, in order.
  std::deque<std::optional<QString>> Saisies;
  std::vector<QString> InvitesVues;
  // Message boxes (empty: the first of Ok, Yes, No, Cancel offered).
  std::deque<QMessageBox::StandardButton> Reponses;
  std::vector<MessageVu> Messages;
  // Our own windows shown modally: SurExecute decides the result (default:
  // Accepted without showing anything); their titles, in order.
  std::function<int(QDialog&)> SurExecute;
  std::vector<QString> FenetresVues;
  // Addresses opened.
  std::vector<QUrl> Urls;

  std::optional<QString> OuvreFichier(QWidget* parent, const FileDialogSpec& spec) override;
  std::optional<QString> SauveFichier(QWidget* parent, const FileDialogSpec& spec) override;
  bool Imprime(QWidget* parent, QPrinter& printer) override;
  bool RegleImprimante(QWidget* parent, QPrinter& printer) override;
  std::optional<QColor> Couleur(QWidget* parent, const QColor& initiale) override;
  std::optional<QString> Saisie(QWidget* parent, const QString& titre, const QString& invite,
                                const QString& proposition) override;
  QMessageBox::StandardButton Message(QWidget* parent, QMessageBox::Icon icone, const QString& titre,
                                      const QString& texte, QMessageBox::StandardButtons boutons,
                                      bool bip) override;
  int Execute(QDialog& fenetre) override;
  bool OuvreUrl(const QUrl& url) override;

 private:
  DialogService* previous_;
};

}  // namespace quillmap::test
