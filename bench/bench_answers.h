#pragma once
// How a benchmark tells the message boxes it answered instead of a person:
// one line each on stderr,
//   answered "<text>": OK
// the line breaks of the text written as "\n". window_bench writes it from its
// dialog service, bench_shim from the box of a program it cannot change:
// bench/run counts these lines for each build.

#include <QMessageBox>
#include <QString>
#include <cstdio>

namespace quillmap::bench {

// The name of a button as the answer line gives it.
inline const char* NomBouton(QMessageBox::StandardButton b) {
  switch (b) {
    case QMessageBox::Ok: return "OK";
    case QMessageBox::Yes: return "Yes";
    case QMessageBox::No: return "No";
    case QMessageBox::Cancel: return "Cancel";
    default: return "none";
  }
}

inline void EcritReponse(const QString& texte, QMessageBox::StandardButton b) {
  QString ligne = texte;
  ligne.replace(QStringLiteral("\r\n"), QStringLiteral("\\n")).replace(QLatin1Char('\r'), QStringLiteral("\\n"));
  ligne.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
  std::fprintf(stderr, "answered \"%s\": %s\n", ligne.toUtf8().constData(), NomBouton(b));
  std::fflush(stderr);
}

}  // namespace quillmap::bench
