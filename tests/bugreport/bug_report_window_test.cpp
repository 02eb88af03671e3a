// The bug report window against a real SMTP server on loopback: what leaves,
// what the user sees on the way, and every way a send can fail.

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSslConfiguration>
#include <QPushButton>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

#include "bugreport/bug_report_window.h"
#include "bugreport/loopback_smtp.h"
#include "bugreport/recording_midi.h"
#include "bugreport/smtp_control.h"
#include "bugreport/tune_player.h"
#include "platform/registry.h"
#include "settings/settings.h"
#include "support/gui_test_support.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

QStringList Entrees(const QComboBox& c) {
  QStringList l;
  for (int i = 0; i < c.count(); ++i) l << c.itemText(i);
  return l;
}

class BugReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::AssureApplication();
    ReinitialiseParametres();
    ResetTunePlayer();
    f_ = std::make_unique<TfBugReport>();
    // A silent server is given up quickly here; a real one answers in
    // milliseconds on loopback.
    f_->SMTP->DelaiReponse = 10000;
    QObject::connect(f_->StatusBar, &QStatusBar::messageChanged, [this](const QString& m) {
      if (!m.isEmpty()) etats_ << m;
    });
  }
  void TearDown() override {
    f_.reset();
    ResetTunePlayer();
  }

  // Shows the window, fills it as a user would and presses "Send".
  void Envoie(const QString& serveur, const QString& adresse, const QString& texte) {
    if (!f_->isVisible()) f_->show();
    f_->ServeurSMTP->setEditText(serveur);
    f_->email->setEditText(adresse);
    f_->Memo->setPlainText(texte);
    etats_.clear();
    dialogues_.Messages.clear();
    f_->EnvoyerClick();
  }

  QStringList TextesVus() const {
    QStringList t;
    for (const test::MessageVu& m : dialogues_.Messages) t << m.Texte;
    return t;
  }

  void AttendBoutonsActifs() const {
    EXPECT_TRUE(f_->Envoyer->isEnabled());
    EXPECT_TRUE(f_->Annuler->isEnabled());
  }

  std::string Valeur(const char* nom) const {
    return RegIniFile(RootKey::CurrentUser, kCleProduit).ReadString("Internet", nom, "#");
  }

  test::ScopedConfigDir config_;
  test::ScriptedDialogs dialogues_;
  test::RecordingMidi midi_;
  std::unique_ptr<TfBugReport> f_;
  QStringList etats_;
};

// ---------------------------------------------------------------------------
// Suggestions

TEST_F(BugReportTest, FormShowSuggestsTheStoredValuesThenTheMailClients) {
  struct Cas {
    const char* nom;
    const char* serveur;     // "Internet" / "ServeurSMTP", null: absent
    const char* adresse;     // "Internet" / "Adresse"
    const char* conference;  // HKCU Netscape Conference "Email"
    const char* navigator;   // HKLM Netscape Navigator "CurrentUser"
    QStringList serveurs, adresses;
  };
  const Cas cas[] = {
      {"first use: nothing anywhere", nullptr, nullptr, nullptr, nullptr, {}, {}},
      {"\"#\" is no value", "#", "#", nullptr, nullptr, {}, {}},
      {"the values last used", "mail.example.org", "me@example.org", nullptr, nullptr, {Q("mail.example.org")},
       {Q("me@example.org")}},
      {"the conference client", nullptr, nullptr, "jo@corp.example.com", nullptr, {Q("smtp.corp.example.com")},
       {Q("jo@corp.example.com")}},
      {"an address without @ is the whole server name", nullptr, nullptr, nullptr, "jo", {Q("smtp.jo")},
       {Q("jo")}},
      {"all of them, stored values first", "mail.example.org", "me@example.org", "jo@a.example", "al@b.example",
       {Q("mail.example.org"), Q("smtp.a.example"), Q("smtp.b.example")},
       {Q("me@example.org"), Q("jo@a.example"), Q("al@b.example")}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    test::ScopedConfigDir propre;
    if (c.serveur != nullptr) RegIniFile(RootKey::CurrentUser, kCleProduit).WriteString("Internet", "ServeurSMTP", c.serveur);
    if (c.adresse != nullptr) RegIniFile(RootKey::CurrentUser, kCleProduit).WriteString("Internet", "Adresse", c.adresse);
    if (c.conference != nullptr) {
      Registry r(RootKey::CurrentUser);
      r.OpenKey("Software\\Netscape\\Conference\\CurrentVersion\\User user", true);
      r.WriteString("Email", c.conference);
    }
    if (c.navigator != nullptr) {
      Registry r(RootKey::LocalMachine);
      r.OpenKey("SOFTWARE\\Netscape\\Netscape Navigator\\Users", true);
      r.WriteString("CurrentUser", c.navigator);
    }
    f_->show();
    EXPECT_EQ(Entrees(*f_->ServeurSMTP), c.serveurs);
    EXPECT_EQ(Entrees(*f_->email), c.adresses);
    EXPECT_EQ(f_->ServeurSMTP->currentText(), c.serveurs.value(0));
    EXPECT_EQ(f_->email->currentText(), c.adresses.value(0));
    f_->hide();
  }
}

TEST_F(BugReportTest, SendAsksForWhatIsMissingOrUnsafeAndSendsNothing) {
  test::LoopbackSmtp serveur;
  ASSERT_TRUE(serveur.Pret()) << serveur.Erreurs().toStdString();
  struct Cas {
    QString serveur, adresse, message;
  };
  const Cas cas[] = {
      {QString(), Q("me@example.org"), Q("You must give the address of your SMTP server.")},
      {serveur.Adresse(), QString(), Q("You must give you e-mail adress.")},
      {serveur.Adresse(), Q("me@example.org\r\nBcc: victim@example.com"),
       Q("The e-mail address cannot hold line breaks or other control characters.")},
      {serveur.Adresse(), Q("me@example.org\nSubject: spam"),
       Q("The e-mail address cannot hold line breaks or other control characters.")},
      {serveur.Adresse() + Q("\r\nRCPT TO:<victim@example.com>"), Q("me@example.org"),
       Q("The SMTP server cannot hold line breaks or other control characters.")},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.message.toStdString());
    Envoie(c.serveur, c.adresse, Q("text"));
    ASSERT_EQ(dialogues_.Messages.size(), 1u);
    EXPECT_EQ(dialogues_.Messages[0].Texte, c.message);
    EXPECT_EQ(dialogues_.Messages[0].Titre, Q("Quillmap"));
    AttendBoutonsActifs();
    EXPECT_EQ(f_->SMTP->State(), TSMTP::Deconnecte);
    EXPECT_EQ(Valeur("ServeurSMTP"), "#") << "nothing stored";
  }
  EXPECT_TRUE(serveur.Journal().empty()) << "the server never heard of us";
}

// ---------------------------------------------------------------------------
// Sending

TEST_F(BugReportTest, ASendDeliversOneMailWithTheWindowsHeadersAndTheTextByteForByte) {
  struct Cas {
    const char* nom;
    QString texte;
    QByteArray corps;  // as the server keeps it, transfer encoding undone
    const char* type;
    const char* codage;
  };
  const Cas cas[] = {
      {"ASCII", Q("The diagram\nis wrong."), "The diagram\r\nis wrong.\r\n", "text/plain; charset=US-ASCII", "7bit"},
      {"accents", Q("Le diagramme est faux : \u00e9t\u00e9, \u00e0 c\u00f4t\u00e9, 5 \u20ac\n"),
       "Le diagramme est faux : \xc3\xa9t\xc3\xa9, \xc3\xa0 c\xc3\xb4t\xc3\xa9, 5 \xe2\x82\xac\r\n",
       "text/plain; charset=UTF-8", "quoted-printable"},
      {"a line holding a single dot", Q("first\n.\n.hidden\nlast"), "first\r\n.\r\n.hidden\r\nlast\r\n",
       "text/plain; charset=US-ASCII", "7bit"},
      {"accents and a single dot", Q("\u00e9\n.\n"), "\xc3\xa9\r\n.\r\n", "text/plain; charset=UTF-8",
       "quoted-printable"},
      {"a line longer than a mail line may be", QString(1200, QLatin1Char('x')), QByteArray(1200, 'x') + "\r\n",
       "text/plain; charset=US-ASCII", "quoted-printable"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    test::LoopbackSmtp serveur;
    ASSERT_TRUE(serveur.Pret()) << serveur.Erreurs().toStdString();
    f_ = std::make_unique<TfBugReport>();
    Envoie(serveur.Adresse(), Q("Jo User <jo@example.org>"), c.texte);

    EXPECT_EQ(TextesVus(), QStringList{Q("Your bug-report has been sent.")});
    EXPECT_EQ(f_->result(), QDialog::Accepted);
    EXPECT_FALSE(f_->isVisible());
    const auto courriers = serveur.Courriers();
    ASSERT_EQ(courriers.size(), 1u);
    const test::CourrierRecu& m = courriers[0];
    EXPECT_EQ(m.De, Q("jo@example.org"));
    EXPECT_EQ(m.Pour, QStringList{Q("bugs@quillmap.example.org")});
    QStringList noms;
    for (const auto& [n, v] : m.EnTetes) noms << n;
    EXPECT_EQ(noms, (QStringList{Q("To"), Q("From"), Q("CC"), Q("Subject"), Q("Message-Id"), Q("Content-Type"),
                                 Q("Date"), Q("MIME-Version"), Q("Content-Transfer-Encoding")}));
    EXPECT_EQ(m.EnTete(Q("To")), Q("bugs@quillmap.example.org"));
    EXPECT_EQ(m.EnTete(Q("From")), Q("Jo User <jo@example.org>"));
    EXPECT_EQ(m.EnTete(Q("CC")), QString());
    EXPECT_EQ(m.EnTete(Q("Subject")), Q("Bug-Quillmap"));
    EXPECT_TRUE(m.EnTete(Q("Message-Id")).startsWith(Q("quillmap-tests_")));
    EXPECT_TRUE(m.EnTete(Q("Message-Id")).endsWith(Q("_Jo User <jo@example.org>")));
    EXPECT_EQ(m.EnTete(Q("Content-Type")), Q(c.type));
    EXPECT_EQ(m.EnTete(Q("MIME-Version")), Q("1.0"));
    EXPECT_EQ(m.EnTete(Q("Content-Transfer-Encoding")), Q(c.codage));
    EXPECT_EQ(m.Corps, c.corps);
    for (const QByteArray& ligne : m.Brut.split('\n')) EXPECT_LE(ligne.size(), 999) << "a mail line's limit";
  }
}

TEST_F(BugReportTest, TheStatusBarFollowsTheConnectionAndTheTransferInOrder) {
  test::LoopbackSmtp serveur;
  ASSERT_TRUE(serveur.Pret()) << serveur.Erreurs().toStdString();
  Envoie(serveur.Adresse(), Q("me@example.org"), Q("0123456789"));
  const QString hote = serveur.Adresse();
  // 10 characters and the line end.
  EXPECT_EQ(etats_, (QStringList{QStringLiteral("Connecting to SMTP server: %1...").arg(hote), Q("Resolving Host"),
                                 Q("Host Resolved"), Q("Connected to SMTP server: ") + hote,
                                 Q("Initialize document transfer"), Q("Sending headers"),
                                 Q("Sending data: 12 of 12 bytes (100%)"),
                                 Q("Mail sent to bugs@quillmap.example.org (12 bytes of data)")}));
  EXPECT_EQ(Valeur("ServeurSMTP"), hote.toStdString());
  EXPECT_EQ(Valeur("Adresse"), "me@example.org");
}

TEST_F(BugReportTest, ALongReportShowsItsProgressPieceByPiece) {
  test::LoopbackSmtp serveur;
  ASSERT_TRUE(serveur.Pret()) << serveur.Erreurs().toStdString();
  QString texte;
  for (int i = 0; i < 1000; ++i) texte += QStringLiteral("line %1 of a long report\n").arg(i, 4);
  Envoie(serveur.Adresse(), Q("me@example.org"), texte);
  ASSERT_EQ(TextesVus(), QStringList{Q("Your bug-report has been sent.")});
  const int total = texte.size() + 1000;  // every line end becomes CR LF
  QList<int> envoyes;
  for (const QString& e : etats_) {
    if (e.startsWith(Q("Sending data: "))) {
      envoyes << e.section(QLatin1Char(' '), 2, 2).toInt();
      EXPECT_TRUE(e.contains(QStringLiteral(" of %1 bytes (").arg(total))) << e.toStdString();
    }
  }
  ASSERT_GE(envoyes.size(), 2) << etats_.join(Q("|")).toStdString();
  EXPECT_TRUE(std::is_sorted(envoyes.begin(), envoyes.end()));
  EXPECT_EQ(envoyes.last(), total);
  EXPECT_EQ(etats_.last(), QStringLiteral("Mail sent to bugs@quillmap.example.org (%1 bytes of data)").arg(total));
  ASSERT_EQ(serveur.Courriers().size(), 1u);
  EXPECT_EQ(serveur.Courriers()[0].Corps.size(), total);
}

TEST_F(BugReportTest, ASecondSendReusesTheConnectionAndTheWindowOffersWhatWasUsed) {
  test::LoopbackSmtp serveur;
  ASSERT_TRUE(serveur.Pret()) << serveur.Erreurs().toStdString();
  // "localhost" may name ::1 first, where the server does not listen: the
  // control goes on to the next address.
  const QString hote = QStringLiteral("localhost:%1").arg(serveur.Port());
  Envoie(hote, Q("me@example.org"), Q("first"));
  ASSERT_EQ(TextesVus(), QStringList{Q("Your bug-report has been sent.")});

  f_->show();
  EXPECT_EQ(f_->ServeurSMTP->currentText(), hote);
  EXPECT_EQ(f_->email->currentText(), Q("me@example.org"));
  Envoie(hote, Q("me@example.org"), Q("second"));
  EXPECT_EQ(TextesVus(), QStringList{Q("Your bug-report has been sent.")});
  EXPECT_FALSE(etats_.join(Q("|")).contains(Q("Connecting"))) << etats_.join(Q("|")).toStdString();

  const auto courriers = serveur.Courriers();
  ASSERT_EQ(courriers.size(), 2u);
  EXPECT_EQ(courriers[1].Corps, QByteArray("second\r\n"));
  EXPECT_EQ(serveur.Commandes(), (QStringList{Q("EHLO"), Q("VRFY"), Q("MAIL"), Q("RCPT"), Q("DATA"), Q("RSET"),
                                              Q("VRFY"), Q("MAIL"), Q("RCPT"), Q("DATA")}));
  QStringList pairs;
  for (const test::CommandeVue& c : serveur.Journal()) pairs << c.Pair;
  pairs.removeDuplicates();
  EXPECT_EQ(pairs.size(), 1) << "one connection";
}

TEST_F(BugReportTest, AnotherServerTypedOnAnOpenConnectionIsTheOneUsed) {
  test::LoopbackSmtp premier, second;
  ASSERT_TRUE(premier.Pret() && second.Pret());
  Envoie(premier.Adresse(), Q("me@example.org"), Q("to the first"));
  Envoie(second.Adresse(), Q("me@example.org"), Q("to the second"));
  EXPECT_EQ(TextesVus(), QStringList{Q("Your bug-report has been sent.")});
  EXPECT_EQ(premier.Courriers().size(), 1u);
  ASSERT_EQ(second.Courriers().size(), 1u);
  EXPECT_EQ(second.Courriers()[0].Corps, QByteArray("to the second\r\n"));
}

// A certificate of the test's own for the loopback server, trusted by the
// process or not.
struct CertificatDeTest {
  test::ScopedTempDir cles;
  QString cert = QString::fromStdString(cles.path() + "/cert.pem");
  QString cle = QString::fromStdString(cles.path() + "/key.pem");
  bool Fait() {
    QProcess openssl;
    openssl.start(Q("openssl"), {Q("req"), Q("-x509"), Q("-newkey"), Q("ec"), Q("-pkeyopt"),
                                 Q("ec_paramgen_curve:prime256v1"), Q("-nodes"), Q("-days"), Q("1"), Q("-subj"),
                                 Q("/CN=loopback.test"), Q("-addext"),
                                 Q("subjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost"), Q("-keyout"), cle,
                                 Q("-out"), cert});
    return openssl.waitForFinished(20000) && openssl.exitCode() == 0;
  }
};

TEST_F(BugReportTest, TheMailGoesOverStartTlsWhenTheServerOffersIt) {
  CertificatDeTest certificat;
  ASSERT_TRUE(certificat.Fait()) << "openssl makes the test's certificate";
  test::LoopbackSmtp serveur({Q("--tls"), certificat.cert, certificat.cle});
  ASSERT_TRUE(serveur.Pret()) << serveur.Erreurs().toStdString();

  // Trusted as a real server's authority would be.
  const QSslConfiguration avant = QSslConfiguration::defaultConfiguration();
  QSslConfiguration confiance = avant;
  confiance.addCaCertificates(certificat.cert);
  QSslConfiguration::setDefaultConfiguration(confiance);
  Envoie(serveur.Adresse(), Q("me@example.org"), Q("private \u00e9"));
  QSslConfiguration::setDefaultConfiguration(avant);
  EXPECT_EQ(TextesVus(), QStringList{Q("Your bug-report has been sent.")});
  const auto courriers = serveur.Courriers();
  ASSERT_EQ(courriers.size(), 1u);
  EXPECT_TRUE(courriers[0].Tls);
  EXPECT_EQ(courriers[0].Corps, QByteArray("private \xc3\xa9\r\n"));
  EXPECT_EQ(serveur.Commandes().count(Q("EHLO")), 2) << "once in the clear, once over TLS";
}

TEST_F(BugReportTest, AServerWhoseCertificateIsNotTrustedGetsNoReport) {
  CertificatDeTest certificat;
  ASSERT_TRUE(certificat.Fait()) << "openssl makes the test's certificate";
  test::LoopbackSmtp serveur({Q("--tls"), certificat.cert, certificat.cle});
  ASSERT_TRUE(serveur.Pret()) << serveur.Erreurs().toStdString();

  Envoie(serveur.Adresse(), Q("me@example.org"), Q("private"));
  EXPECT_TRUE(serveur.Courriers().empty()) << "neither over TLS nor in the clear";
  ASSERT_FALSE(TextesVus().isEmpty());
  EXPECT_TRUE(TextesVus().front().contains(Q("secure connection"))) << TextesVus().front().toStdString();
  EXPECT_FALSE(TextesVus().contains(Q("Your bug-report has been sent.")));
  AttendBoutonsActifs();
}

TEST_F(BugReportTest, AServerThatCannotVerifyStillTakesTheReport) {
  for (const char* code : {"252", "502"}) {
    SCOPED_TRACE(code);
    test::LoopbackSmtp serveur({Q("--vrfy"), Q(code)});
    ASSERT_TRUE(serveur.Pret());
    f_ = std::make_unique<TfBugReport>();
    Envoie(serveur.Adresse(), Q("me@example.org"), Q("text"));
    EXPECT_EQ(TextesVus(), QStringList{Q("Your bug-report has been sent.")});
    EXPECT_EQ(serveur.Courriers().size(), 1u);
  }
}

// ---------------------------------------------------------------------------
// Failures

TEST_F(BugReportTest, ARefusedRecipientGivesIncorrectAddressFormat) {
  test::LoopbackSmtp serveur({Q("--refuse"), Q("bugs@quillmap.example.org")});
  ASSERT_TRUE(serveur.Pret());
  Envoie(serveur.Adresse(), Q("me@example.org"), Q("text"));
  ASSERT_EQ(dialogues_.Messages.size(), 1u);
  EXPECT_EQ(dialogues_.Messages[0].Texte, Q("Incorrect address format"));
  EXPECT_EQ(dialogues_.Messages[0].Icone, QMessageBox::Critical);
  EXPECT_TRUE(f_->isVisible()) << "the report stays for another try";
  EXPECT_EQ(f_->Memo->toPlainText(), Q("text"));
  AttendBoutonsActifs();
  EXPECT_TRUE(serveur.Courriers().empty());
  EXPECT_FALSE(serveur.Commandes().contains(Q("MAIL")));
}

TEST_F(BugReportTest, ARecipientRefusedDuringTheTransferIsReportedWithEveryLineAndNotAsSent) {
  // VRFY says it cannot tell; RCPT TO then refuses with a reply of two lines.
  test::LoopbackSmtp serveur({Q("--refuse"), Q("bugs@quillmap.example.org"), Q("--vrfy"), Q("252")});
  ASSERT_TRUE(serveur.Pret());
  Envoie(serveur.Adresse(), Q("me@example.org"), Q("text"));
  ASSERT_EQ(dialogues_.Messages.size(), 1u) << TextesVus().join(Q(" | ")).toStdString();
  EXPECT_EQ(dialogues_.Messages[0].Texte,
            Q("550 - The SMTP server refused the recipient <bugs@quillmap.example.org>"
              "(5.1.1 <bugs@quillmap.example.org>: recipient refused)\r(5.1.1 mailbox unknown)"));
  EXPECT_EQ(dialogues_.Messages[0].Titre, Q("Error"));
  EXPECT_EQ(etats_.last(), Q("Broken transfer"));
  EXPECT_TRUE(f_->isVisible());
  AttendBoutonsActifs();
  EXPECT_TRUE(serveur.Courriers().empty());
  EXPECT_EQ(serveur.Commandes().last(), Q("RSET")) << "the refused transaction is ended";
  EXPECT_EQ(f_->SMTP->State(), TSMTP::Connecte) << "the connection serves again";
}

TEST_F(BugReportTest, AServerThatIsDownGivesTheErrorThenNotConnected) {
  const int port = test::PortLibre();
  const QString hote = QStringLiteral("127.0.0.1:%1").arg(port);
  Envoie(hote, Q("me@example.org"), Q("text"));
  ASSERT_EQ(dialogues_.Messages.size(), 2u) << TextesVus().join(Q(" | ")).toStdString();
  EXPECT_TRUE(dialogues_.Messages[0].Texte.startsWith(
      QStringLiteral("10061 - Cannot connect to 127.0.0.1 port %1: ").arg(port)))
      << dialogues_.Messages[0].Texte.toStdString();
  EXPECT_EQ(dialogues_.Messages[0].Icone, QMessageBox::Critical);
  EXPECT_EQ(dialogues_.Messages[1].Texte, Q("Not connected to SMTP server"));
  EXPECT_EQ(etats_.last(), Q("Disconnected from SMTP server: ") + hote);
  AttendBoutonsActifs();
  EXPECT_EQ(f_->SMTP->State(), TSMTP::Deconnecte);
}

TEST_F(BugReportTest, AnUnknownHostGivesHostNotFound) {
  Envoie(Q("no-such-host.invalid"), Q("me@example.org"), Q("text"));
  ASSERT_EQ(dialogues_.Messages.size(), 2u) << TextesVus().join(Q(" | ")).toStdString();
  EXPECT_EQ(dialogues_.Messages[0].Texte, Q("11001 - Host not found: no-such-host.invalid"));
  EXPECT_EQ(dialogues_.Messages[1].Texte, Q("Not connected to SMTP server"));
}

TEST_F(BugReportTest, AServerThatNeverAnswersIsCutOffAndTheWindowCannotBeClosedMeanwhile) {
  QTcpServer muet;  // takes the connection, never says a word
  ASSERT_TRUE(muet.listen(QHostAddress::LocalHost, 0));
  f_->SMTP->DelaiReponse = 300;
  bool visible_pendant = false;
  QTimer::singleShot(100, [this, &visible_pendant] {
    f_->reject();  // Escape, or the close box, during the send
    visible_pendant = f_->isVisible();
  });
  Envoie(QStringLiteral("127.0.0.1:%1").arg(muet.serverPort()), Q("me@example.org"), Q("text"));
  EXPECT_TRUE(visible_pendant);
  ASSERT_EQ(dialogues_.Messages.size(), 2u) << TextesVus().join(Q(" | ")).toStdString();
  EXPECT_EQ(dialogues_.Messages[0].Texte, Q("10060 - The SMTP server 127.0.0.1 did not answer within 1 s"));
  EXPECT_EQ(dialogues_.Messages[1].Texte, Q("Not connected to SMTP server"));
  AttendBoutonsActifs();
  f_->reject();
  EXPECT_FALSE(f_->isVisible()) << "closes once the send is over";
}

TEST_F(BugReportTest, ACommandOnAClosedConnectionIsRefusedWithAnError) {
  bool appele = false;
  int numero = 0;
  f_->SMTP->OnError = [&](int n, const QString&, bool& annule) {
    appele = true;
    numero = n;
    annule = true;
  };
  f_->SMTP->Verify(Q("x@example.org"));
  ASSERT_TRUE(QTest::qWaitFor([this] { return !f_->SMTP->Busy(); }, 5000));
  EXPECT_TRUE(appele);
  EXPECT_EQ(numero, TSMTP::kErreurNonConnecte);
  EXPECT_TRUE(dialogues_.Messages.empty()) << "the handler said it shows the error itself";

  // A handler that leaves the display to the control.
  f_->SMTP->OnError = nullptr;
  f_->SMTP->Reset();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !f_->SMTP->Busy(); }, 5000));
  ASSERT_EQ(dialogues_.Messages.size(), 1u);
  EXPECT_EQ(dialogues_.Messages[0].Texte, Q("20002 - Not connected to an SMTP server"));
}

}  // namespace
}  // namespace quillmap
