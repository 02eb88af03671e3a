#pragma once
// Texts the word processor reads and writes in its own notation: dates and
// times by a date picture, and lengths written with their unit, French style
// ("29,7 cm"). Windows-1252 bytes, as the program's texts.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace quillmap::office {

// moment written by the date picture image. The codes are Word's, French or
// English: j/d day (jj/dd two digits, jjj/ddd the day's short name, jjjj/dddd
// its name), M month (MM, MMM, MMMM), aa/yy and aaaa/yyyy year, H/HH hour of
// 24, h/hh hour of 12, m/mm minutes, s/ss seconds, AM/PM and am/pm. Text in
// single quotes, and anything else, is written as it stands (so the " at " of
// "jjjj MMMM j aaaa at HH:mm" stays). Names are French when the picture uses
// a French code (j or a), else English.
std::string ImageDate(std::string_view image, const std::tm& moment);

// A length the way the word processor takes it in a text: a number with a
// decimal comma or point, then a unit (cm, mm, pt, pi, po or in or ", li);
// without a unit, centimetres (the French edition's unit). In points;
// nullopt for a text that is not a length.
std::optional<double> PointsDeTexte(std::string_view texte);
// points written in centimetres, French style, two decimals at most:
// "12,37 cm", "21 cm".
std::string TexteDePoints(double points);

// Centimetres and the office's hundredths of a millimetre, from points.
inline constexpr double kPointsParCm = 72.0 / 2.54;
inline int32_t CentiemesMm(double points) { return int32_t(points * 2540.0 / 72.0 + (points >= 0 ? 0.5 : -0.5)); }
inline double PointsDeCentiemes(int32_t centiemes) { return centiemes * 72.0 / 2540.0; }

}  // namespace quillmap::office
