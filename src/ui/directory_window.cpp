#include "ui/directory_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>

#include "platform/errors.h"
#include "platform/files.h"
#include "ui/app_state.h"
#include "ui/dialog_service.h"
#include "ui/qt_text.h"

namespace quillmap {

namespace {

constexpr int kHauteurLigne = 16;
constexpr int kRetrait = 12;  // per level of the folder tree
constexpr int kRoleChemin = Qt::UserRole;
constexpr int kRoleNiveau = Qt::UserRole + 1;

// Lines of the list indented by their depth in the folder tree, as the
// platform's directory list draws them.
class RetraitDossiers : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem decale = option;
    decale.rect.setLeft(option.rect.left() + kRetrait * index.data(kRoleNiveau).toInt());
    QStyledItemDelegate::paint(p, decale, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QSize s = QStyledItemDelegate::sizeHint(option, index);
    return {s.width() + kRetrait * index.data(kRoleNiveau).toInt(), kHauteurLigne};
  }
};

// The Drive field: a click or the focus selects the whole text, so that what
// is typed next replaces it; Enter confirms the text without closing the
// window.
class ChampMontage : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  std::function<void()> Valide;

 protected:
  void focusInEvent(QFocusEvent* e) override {
    QLineEdit::focusInEvent(e);
    selectAll();
  }
  void mousePressEvent(QMouseEvent* e) override {
    QLineEdit::mousePressEvent(e);
    selectAll();
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QLineEdit::mouseDoubleClickEvent(e);
    selectAll();
  }
  void keyPressEvent(QKeyEvent* e) override {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && Valide) {
      Valide();
      e->accept();
      return;
    }
    QLineEdit::keyPressEvent(e);
  }
};

// A mount point as /proc/self/mounts writes it: blanks, tabs, new lines and
// backslashes in octal ("\040").
QString DecodeMontage(const QByteArray& champ) {
  QByteArray out;
  for (int i = 0; i < champ.size(); ++i) {
    if (champ[i] == '\\' && i + 3 < champ.size() && champ[i + 1] >= '0' && champ[i + 1] <= '3') {
      bool ok = false;
      const int code = champ.mid(i + 1, 3).toInt(&ok, 8);
      if (ok) {
        out.append(char(code));
        i += 3;
        continue;
      }
    }
    out.append(champ[i]);
  }
  return QString::fromUtf8(out);
}

}  // namespace

QString RaccourcitChemin(const QString& chemin, const std::function<int(const QString&)>& largeur,
                         int largeurMax) {
  if (largeur(chemin) <= largeurMax) return chemin;
  // "/" is the root here, as "C:\" is for a drive letter: it stays in front.
  const int apres = std::min<int>(1, int(chemin.size())) + 3;
  QString court = chemin;
  court.insert(apres - 3, QStringLiteral("..."));
  while (apres < court.size() && largeur(court) > largeurMax) court.remove(apres, 1);
  court.remove(apres, 2);
  return court;
}

QString PointDeMontage(const QString& dossier, const QStringList& montages) {
  QString meilleur = QStringLiteral("/");
  for (const QString& m : montages) {
    if (m.size() <= meilleur.size() || !dossier.startsWith(m)) continue;
    if (dossier.size() == m.size() || m.endsWith(QLatin1Char('/')) || dossier[m.size()] == QLatin1Char('/')) {
      meilleur = m;
    }
  }
  return meilleur;
}

QStringList PointsDeMontage() {
  QStringList montages;
  QFile f(QStringLiteral("/proc/self/mounts"));
  if (!f.open(QIODevice::ReadOnly)) return montages;
  // Read whole: the file reports a size of 0, so line reading by size fails.
  const QList<QByteArray> lignes = f.readAll().split('\n');
  for (const QByteArray& ligne : lignes) {
    const QList<QByteArray> champs = ligne.split(' ');
    if (champs.size() >= 2) montages.append(DecodeMontage(champs[1]));
  }
  return montages;
}

TfRepertoire::TfRepertoire(QWidget* parent, const QString& dossier) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Directory selection"));
  resize(325, 222);

  auto* Panel1 = new QWidget(this);
  Panel1->setFixedWidth(90);
  BitBtn1 = new QPushButton(QStringLiteral("OK"), Panel1);
  BitBtn2 = new QPushButton(QStringLiteral("Cancel"), Panel1);
  BitBtn1->setAutoDefault(false);
  BitBtn2->setAutoDefault(false);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  auto* boutons = new QVBoxLayout(Panel1);
  boutons->addWidget(BitBtn1);
  boutons->addWidget(BitBtn2);
  boutons->addStretch();

  auto* Panel2 = new QWidget(this);
  Panel3 = new QWidget(Panel2);
  Repert = new QLabel(Panel3);
  // Whatever its length, the path never widens the window: it is shortened.
  Repert->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* champ = new ChampMontage(Panel3);
  champ->Valide = [this] { DriveChange(); };
  Drive = champ;
  connect(Drive, &QLineEdit::editingFinished, this, &TfRepertoire::DriveChange);
  auto* ligneDrive = new QHBoxLayout;
  ligneDrive->addWidget(new QLabel(QStringLiteral("Drive : "), Panel3));
  ligneDrive->addWidget(Drive, 1);
  auto* haut = new QVBoxLayout(Panel3);
  haut->setContentsMargins(0, 0, 0, 0);
  haut->setSpacing(0);
  haut->addWidget(Repert);
  haut->addLayout(ligneDrive);

  Rep = new QListWidget(Panel2);
  Rep->setItemDelegate(new RetraitDossiers(Rep));
  Rep->setUniformItemSizes(true);
  Rep->installEventFilter(this);
  connect(Rep, &QListWidget::currentRowChanged, this, &TfRepertoire::MiseAJour);
  connect(Rep, &QListWidget::itemClicked, this, &TfRepertoire::MiseAJour);
  connect(Rep, &QListWidget::itemDoubleClicked, this, &TfRepertoire::OuvreSurligne);
  auto* milieu = new QVBoxLayout(Panel2);
  milieu->setContentsMargins(0, 0, 0, 0);
  milieu->addWidget(Panel3);
  milieu->addWidget(Rep, 1);

  auto* cadre = new QHBoxLayout(this);
  cadre->addWidget(Panel2, 1);
  cadre->addWidget(Panel1);

  montages_ = PointsDeMontage();
  if (dossier.isEmpty() || !OuvreDossier(dossier)) OuvreDossier(QDir::currentPath());
}

TfRepertoire::~TfRepertoire() {
  if (fRepertoire == this) fRepertoire = nullptr;
}

bool TfRepertoire::Execute(const QString& titre, std::string& R) {
  setWindowTitle(titre);
  montages_ = PointsDeMontage();
  Occupe = true;
  if (!R.empty()) {
    // The name may come from a Windows setting: found whatever its case.
    const std::string trouve = TrouveRepertoire(R);
    const int erreur = trouve.empty() ? ENOENT : EACCES;
    if (trouve.empty() || !OuvreDossier(QString::fromStdString(NomSysteme(ExpandeChemin(trouve))))) {
      Occupe = false;
      throw IoError(SystemErrorMessage("Cannot open folder", R, erreur));
    }
  }
  Occupe = false;
  MiseAJour();
  if (Dialogs().Execute(*this) != QDialog::Accepted) return false;
  R = VersModeleNom(DossierSurligne());
  return true;
}

bool TfRepertoire::OuvreDossier(const QString& dossier) {
  const QString chemin = QDir::cleanPath(QFileInfo(dossier).absoluteFilePath());
  const QFileInfo info(chemin);
  if (!info.isDir() || !info.isReadable() || !info.isExecutable()) return false;
  const QStringList sous =
      QDir(chemin).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);

  const QIcon ouvert = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon ferme = style()->standardIcon(QStyle::SP_DirClosedIcon);
  auto ligne = [&](const QString& texte, const QString& complet, int niveau, const QIcon& icone) {
    auto* item = new QListWidgetItem(icone, texte, Rep);
    item->setData(kRoleChemin, complet);
    item->setData(kRoleNiveau, niveau);
    return item;
  };

  dossier_ = chemin;
  const QSignalBlocker silence(Rep);
  Rep->clear();
  ligne(QStringLiteral("/"), QStringLiteral("/"), 0, ouvert);
  QString parent;
  int niveau = 0;
  for (const QString& nom : chemin.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    parent += QLatin1Char('/') + nom;
    ligne(nom, parent, ++niveau, ouvert);
  }
  const int courant = Rep->count() - 1;
  const QString base = chemin == QLatin1String("/") ? QString() : chemin;
  for (const QString& nom : sous) ligne(nom, base + QLatin1Char('/') + nom, niveau + 1, ferme);
  Rep->setCurrentRow(courant);
  return true;
}

QString TfRepertoire::DossierSurligne() const {
  const QListWidgetItem* item = Rep->currentItem();
  return item ? item->data(kRoleChemin).toString() : dossier_;
}

void TfRepertoire::MiseAJour() {
  const QString chemin = DossierSurligne();
  Drive->setText(PointDeMontage(chemin, montages_));
  const QFontMetrics mesure(Repert->font());
  Repert->setText(RaccourcitChemin(
      chemin, [&](const QString& t) { return mesure.horizontalAdvance(t); }, Panel3->contentsRect().width()));
}

void TfRepertoire::DriveChange() {
  // Only a text the user typed moves the list: Drive also loses the focus
  // when OK is clicked, and that must not move the highlighted line.
  if (Occupe || !Drive->isModified()) return;
  Occupe = true;
  const QString avant = dossier_;
  const QString texte = Drive->text().trimmed();
  bool ouvert = false;
  if (texte.startsWith(QLatin1Char('/'))) {
    const QString cible = QDir::cleanPath(texte);
    if (QFileInfo(cible).isDir()) ouvert = OuvreDossier(PointDeMontage(cible, montages_));
  }
  if (!ouvert) OuvreDossier(avant);
  MiseAJour();
  Drive->selectAll();
  Occupe = false;
}

void TfRepertoire::OuvreSurligne() {
  if (Rep->currentItem()) OuvreDossier(DossierSurligne());
  MiseAJour();
}

void TfRepertoire::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Rep->setFocus();
}

void TfRepertoire::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  MiseAJour();
}

bool TfRepertoire::eventFilter(QObject* objet, QEvent* e) {
  if (objet == Rep && e->type() == QEvent::KeyPress) {
    const int touche = static_cast<QKeyEvent*>(e)->key();
    // Space, Enter and Return open the folder, as in the platform's
    // directory list; they must not reach the window's buttons.
    if (touche == Qt::Key_Space || touche == Qt::Key_Return || touche == Qt::Key_Enter) {
      OuvreSurligne();
      return true;
    }
  } else if (objet == Rep && e->type() == QEvent::KeyRelease) {
    MiseAJour();
  }
  return QDialog::eventFilter(objet, e);
}

}  // namespace quillmap
