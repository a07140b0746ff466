% A four-part choir: the tenor reads the treble clef an octave down, its figure 8 touching the sign.
\version "2.24.0"
\header { tagline = ##f }
\paper { ragged-right = ##f }
\score {
  \new ChoirStaff <<
    \new Staff { \clef treble \time 4/4 \relative c'' { c4 b a g | f2 e | d4 e f g | e1 | c'4 b a g | f2 e | d4 e f g | e1 } }
    \new Staff { \clef treble \relative c' { e4 d c b | a2 gis | a4 c d d | cis1 | e4 d c b | a2 gis | a4 c d d | cis1 } }
    \new Staff { \clef "treble_8" \relative c' { g4 g e e | c2 b | a4 a a b | a1 | g'4 g e e | c2 b | a4 a a b | a1 } }
    \new Staff { \clef bass \relative c { c4 g a e | f2 e | f4 e d g | a1 | c4 g a e | f2 e | f4 e d g | a1 } }
  >>
}
