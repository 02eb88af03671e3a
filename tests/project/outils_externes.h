#pragma once
// Running the real Free Pascal and Lazarus tools from the project readers'
// tests: what a command writes, and whether a tool is installed.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace quillmap::test {

// What the shell command writes on its output and error streams, and its
// exit status (-1 when it cannot be started).
inline std::pair<int, std::string> Execute(const std::string& commande) {
  FILE* sortie = popen((commande + " 2>&1").c_str(), "r");
  if (sortie == nullptr) return {-1, ""};
  std::string texte;
  char bloc[65536];
  for (size_t n; (n = fread(bloc, 1, sizeof bloc, sortie)) > 0;) texte.append(bloc, n);
  const int etat = pclose(sortie);
  return {WIFEXITED(etat) ? WEXITSTATUS(etat) : -1, texte};
}

inline bool OutilInstalle(const std::string& nom) {
  return std::system(("command -v " + nom + " >/dev/null 2>&1").c_str()) == 0;
}

// A text quoted for the shell.
inline std::string Cite(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

}  // namespace quillmap::test
