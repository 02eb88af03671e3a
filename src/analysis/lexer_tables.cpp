#include "analysis/lexer_tables.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "analysis/lexer.h"

// Both automata are written below as rules (states, their defaults, their
// transitions), then packed at compile time into the compressed layout: each
// working state in turn takes the lowest base at which all its transitions
// land on free slots.

namespace quillmap {

namespace {

constexpr uint16_t NoState = NoTransition;

template <std::size_t MaxStates, std::size_t MaxTransitions>
struct Rules {
  struct Transition {
    uint16_t from;
    uint8_t c;
    uint16_t to;
  };
  static constexpr std::size_t kMaxStates = MaxStates;
  static constexpr std::size_t kMaxTransitions = MaxTransitions;

  std::size_t states = 0;
  std::array<uint16_t, MaxStates> defaults{};
  std::size_t count = 0;
  std::array<Transition, MaxTransitions> transitions{};

  constexpr uint16_t AddState(uint16_t fallback) {
    defaults[states] = fallback;
    return static_cast<uint16_t>(states++);
  }
  constexpr void Add(uint16_t from, unsigned char c, uint16_t to) { transitions[count++] = {from, c, to}; }
  constexpr void Add(uint16_t from, std::string_view chars, uint16_t to) {
    for (char c : chars) Add(from, static_cast<unsigned char>(c), to);
  }
};

// The readers upper-case a to z; the tables indexed by the byte as read
// fold that in.
constexpr unsigned Upper(unsigned b) { return (b >= 'a' && b <= 'z') ? b - ('a' - 'A') : b; }

constexpr uint16_t Accept(unsigned n) { return static_cast<uint16_t>(AcceptingState + n); }

// --- Token automaton -------------------------------------------------------

constexpr auto TokenRules() {
  Rules<8, 600> r;
  const uint16_t start = r.AddState(RejectingState);
  const uint16_t identifier = r.AddState(Accept(lxIdentificateur));
  const uint16_t cr = r.AddState(Accept(lxFinLigne));
  const uint16_t slash = r.AddState(Accept(lxBarre));
  const uint16_t dot = r.AddState(Accept(lxPoint));
  const uint16_t colon = r.AddState(Accept(lxDeuxPoints));
  const uint16_t less = r.AddState(Accept(lxInferieur));
  const uint16_t greater = r.AddState(Accept(lxSuperieur));

  for (unsigned c = 1; c < 256; ++c) {
    if (IdentifierStart(c)) r.Add(start, static_cast<unsigned char>(c), identifier);
  }
  for (unsigned c = 1; c < 256; ++c) {
    if (IdentifierPart(c)) r.Add(identifier, static_cast<unsigned char>(c), identifier);
  }
  r.Add(start, " \t", Accept(lxBlancs));
  r.Add(start, "{", Accept(lxCommentaire));
  r.Add(start, "(", Accept(lxParentheseOuvrante));
  r.Add(start, "'", Accept(lxChaine));
  r.Add(start, "\n", Accept(lxFinLigne));
  r.Add(start, "\r", cr);
  r.Add(cr, "\n", Accept(lxFinLigne));
  r.Add(start, "/", slash);
  r.Add(slash, "/", Accept(AcceptDoubleSlash));
  r.Add(start, ".", dot);
  r.Add(dot, ".", Accept(lxPointPoint));
  r.Add(start, ":", colon);
  r.Add(colon, "=", Accept(lxAffectation));
  r.Add(start, "<", less);
  r.Add(less, "=", Accept(lxInferieurEgal));
  r.Add(start, ">", greater);
  r.Add(greater, "=", Accept(lxSuperieurEgal));
  r.Add(start, "@", Accept(lxArobase));
  r.Add(start, "^", Accept(lxChapeau));
  r.Add(start, "=", Accept(lxEgal));
  r.Add(start, "+", Accept(lxPlus));
  r.Add(start, "-", Accept(lxMoins));
  r.Add(start, "*", Accept(lxEtoile));
  r.Add(start, ")", Accept(lxParentheseFermante));
  r.Add(start, "[", Accept(lxCrochetOuvrant));
  r.Add(start, "]", Accept(lxCrochetFermant));
  r.Add(start, ",", Accept(lxVirgule));
  r.Add(start, ";", Accept(lxPointVirgule));
  return r;
}

// --- Keyword automaton -----------------------------------------------------

static_assert(lxPremierMotReserve + MotsReserves.size() - 1 == lxDernierMotReserve);
static_assert(std::max_element(MotsReserves.begin(), MotsReserves.end(), [](auto a, auto b) {
                return a.size() < b.size();
              })->size() == LongueurMaxMotReserve);

// The trie of the reserved words, before it becomes states: every proper
// beginning of a word is a node; a complete word that begins no longer word
// needs no node, its last letter leads straight to its accepting state.
struct Trie {
  static constexpr std::size_t kMax = 512;
  std::size_t nodes = 1;
  std::array<uint16_t, kMax> parent{};
  std::array<unsigned char, kMax> letter{};
  std::array<int, kMax> word{};  // number of the word ending at the node, or -1
  std::array<bool, kMax> inner{};

  constexpr uint16_t Child(uint16_t node, unsigned char c) {
    for (uint16_t i = 1; i < nodes; ++i) {
      if (parent[i] == node && letter[i] == c) return i;
    }
    parent[nodes] = node;
    letter[nodes] = c;
    word[nodes] = -1;
    return static_cast<uint16_t>(nodes++);
  }
};

constexpr Trie BuildTrie() {
  Trie t;
  t.word[0] = -1;
  for (std::size_t w = 0; w < MotsReserves.size(); ++w) {
    uint16_t node = 0;
    for (char c : MotsReserves[w]) {
      t.inner[node] = true;
      node = t.Child(node, static_cast<unsigned char>(c));
    }
    t.word[node] = static_cast<int>(w);
  }
  return t;
}

constexpr auto KeywordRules() {
  constexpr Trie t = BuildTrie();
  Rules<Trie::kMax, Trie::kMax> r;
  std::array<uint16_t, Trie::kMax> state{};
  for (std::size_t i = 0; i < t.nodes; ++i) {
    if (t.inner[i]) {
      state[i] = r.AddState(t.word[i] >= 0 ? Accept(t.word[i]) : RejectingState);
    } else {
      state[i] = Accept(t.word[i]);
    }
  }
  for (std::size_t i = 1; i < t.nodes; ++i) r.Add(state[t.parent[i]], t.letter[i], state[i]);
  return r;
}

// --- Packing ---------------------------------------------------------------

template <std::size_t MaxStates, std::size_t MaxSlots>
struct Packing {
  std::array<uint16_t, MaxStates> base{};
  std::array<uint16_t, MaxSlots> next{};
  std::array<uint16_t, MaxSlots> check{};
  std::size_t slots = 0;
};

// The work stays linear in the rules plus the slots tried: a constant
// expression has a step budget (clang's default is about a million), which a
// search over every transition for every state would exceed.
template <std::size_t MaxSlots, class R>
constexpr auto Pack(const R& r) {
  Packing<R::kMaxStates, MaxSlots> p;
  p.check.fill(NoState);
  // The transitions grouped by the state they leave, by a counting sort.
  std::array<std::size_t, R::kMaxStates + 1> first{};
  for (std::size_t i = 0; i < r.count; ++i) ++first[r.transitions[i].from + 1];
  for (std::size_t s = 0; s < r.states; ++s) first[s + 1] += first[s];
  std::array<typename R::Transition, R::kMaxTransitions> grouped{};
  std::array<std::size_t, R::kMaxStates + 1> fill = first;
  for (std::size_t i = 0; i < r.count; ++i) grouped[fill[r.transitions[i].from]++] = r.transitions[i];

  // For each character, the lowest base at which its slot may still be
  // free: slots only fill up, so a base once found taken for it stays so.
  std::array<std::size_t, 256> hint{};
  for (std::size_t s = 0; s < r.states; ++s) {
    const auto own = grouped.begin() + std::ptrdiff_t(first[s]);
    const auto end = grouped.begin() + std::ptrdiff_t(first[s + 1]);
    std::size_t b = 0;
    if (own != end) {
      // No lower base puts the state's first character on a free slot, so
      // the base found is the one a search from 0 would find.
      const unsigned c = own->c;
      while (p.check[hint[c] + c] != NoState) ++hint[c];
      b = hint[c];
    }
    while (!std::all_of(own, end, [&](const auto& t) { return p.check[b + t.c] == NoState; })) ++b;
    p.base[s] = static_cast<uint16_t>(b);
    for (auto t = own; t != end; ++t) {
      p.check[b + t->c] = static_cast<uint16_t>(s);
      p.next[b + t->c] = t->to;
      p.slots = std::max(p.slots, b + t->c + 1);
    }
  }
  return p;
}

template <std::size_t States, std::size_t Slots, bool WithLoops>
struct Tables {
  std::array<uint16_t, States> base{};
  std::array<uint16_t, States> defaults{};
  std::array<uint16_t, Slots> next{};
  std::array<uint16_t, Slots> check{};
  std::array<uint16_t, 256> start{};
  std::array<uint8_t, WithLoops ? States * 256 : 0> loops{};

  constexpr AutomatonTables View() const { return {base, defaults, next, check, start, loops}; }
};

template <std::size_t States, std::size_t Slots, bool WithLoops, class R, class P>
constexpr auto Finish(const R& r, const P& p) {
  Tables<States, Slots, WithLoops> t;
  for (std::size_t s = 0; s < States; ++s) {
    t.base[s] = p.base[s];
    t.defaults[s] = r.defaults[s];
  }
  for (std::size_t i = 0; i < Slots; ++i) {
    t.next[i] = p.next[i];
    t.check[i] = p.check[i];
  }
  for (unsigned b = 0; b < 256; ++b) {
    const std::size_t i = p.base[0] + Upper(b);
    t.start[b] = i < Slots && p.check[i] == 0 ? p.next[i] : NoTransition;
  }
  if constexpr (WithLoops) {
    for (std::size_t s = 0; s < States; ++s) {
      for (unsigned b = 1; b < 256; ++b) {
        const std::size_t i = p.base[s] + Upper(b);
        t.loops[s * 256 + b] = i < Slots && p.check[i] == s && p.next[i] == s;
      }
    }
  }
  return t;
}

// Room for every character after the largest base, so that no lookup needs
// to test its index.
template <class P>
constexpr std::size_t Slots(const P& p, std::size_t states) {
  return *std::max_element(p.base.begin(), p.base.begin() + states) + 256;
}

constexpr auto kTokenRules = TokenRules();
constexpr auto kTokenPacking = Pack<1024>(kTokenRules);
constexpr auto kTokenTables =
    Finish<kTokenRules.states, Slots(kTokenPacking, kTokenRules.states), true>(kTokenRules, kTokenPacking);

constexpr auto kKeywordRules = KeywordRules();
constexpr auto kKeywordPacking = Pack<1024>(kKeywordRules);
constexpr auto kKeywordTables =
    Finish<kKeywordRules.states, Slots(kKeywordPacking, kKeywordRules.states), false>(kKeywordRules, kKeywordPacking);

}  // namespace

constinit const AutomatonTables TokenTables = kTokenTables.View();
constinit const AutomatonTables KeywordTables = kKeywordTables.View();

}  // namespace quillmap
