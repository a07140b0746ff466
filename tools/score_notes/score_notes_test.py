"""Tests of the note scorer on small scores written here."""
import os
import tempfile
import unittest

import score_notes


def note(step, octave, value="quarter", chord=False, dots=0, alter=0, staff=None, grace=False, voice=None,
         duration=1):
    return ("<note>" + ("<grace/>" if grace else "") + ("<chord/>" if chord else "") +
            f"<pitch><step>{step}</step>" + (f"<alter>{alter}</alter>" if alter else "") +
            f"<octave>{octave}</octave></pitch>" + ("" if grace else f"<duration>{duration}</duration>") +
            f"<type>{value}</type>" + "<dot/>" * dots + (f"<voice>{voice}</voice>" if voice else "") +
            (f"<staff>{staff}</staff>" if staff else "") + "</note>")


def rest(value="quarter", duration=1, measure=False, staff=None, voice=None):
    attribute = ' measure="yes"' if measure else ""
    return (f"<note><rest{attribute}/><duration>{duration}</duration>" +
            (f"<type>{value}</type>" if value else "") + (f"<voice>{voice}</voice>" if voice else "") +
            (f"<staff>{staff}</staff>" if staff else "") + "</note>")


def score(*parts, staves=1):
    body = ""
    for i, measures in enumerate(parts, 1):
        body += f'<part id="P{i}">'
        for m, content in enumerate(measures, 1):
            attributes = (f"<attributes><divisions>1</divisions><staves>{staves}</staves></attributes>"
                          if m == 1 else "")
            body += f'<measure number="{m}">{attributes}{content}</measure>'
        body += "</part>"
    return f'<?xml version="1.0"?><score-partwise>{body}</score-partwise>'


SCALE = ["".join(note(s, 4) for s in "CDEF"), "".join(note(s, 4) for s in "GABC"), note("C", 5, "whole")]


class ScoreNotesTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def write(self, name, text):
        path = os.path.join(self.dir.name, name)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)
        return path

    def overall(self, truth, read):
        return score_notes.score(self.write("truth.xml", truth), self.write("read.xml", read))["overall"]

    def test_a_file_against_itself_scores_one(self):
        chords = [note("C", 4) + note("E", 4, chord=True) + note("G", 4, chord=True) + rest() +
                  note("D", 4, "half", dots=1)]
        for truth in (score(SCALE), score(chords), score(SCALE, chords)):
            o = self.overall(truth, truth)
            self.assertEqual((o["precision"], o["recall"], o["f1"], o["pitch_f1"]), (1.0, 1.0, 1.0, 1.0))

    def test_one_changed_pitch_among_n_notes(self):
        changed = [SCALE[0].replace("<step>E</step>", "<step>F</step>", 1)] + SCALE[1:]
        o = self.overall(score(SCALE), score(changed))
        self.assertEqual(o["truth"], 9)
        self.assertAlmostEqual(o["precision"], 8 / 9)
        self.assertAlmostEqual(o["recall"], 8 / 9)
        self.assertAlmostEqual(o["pitch_f1"], 8 / 9)

    def test_a_changed_value_counts_for_the_pitch_only_figure(self):
        changed = [SCALE[0]] + SCALE[1:2] + [note("C", 5, "half") + rest("half", 2)]
        o = self.overall(score(SCALE), score(changed))
        self.assertAlmostEqual(o["recall"], 8 / 9)
        self.assertAlmostEqual(o["pitch_f1"], 2 * 1 * (9 / 10) / (1 + 9 / 10))

    def test_a_dropped_bar_line_costs_one_bar(self):
        bars = [SCALE[0], SCALE[1], SCALE[0], SCALE[1]]
        merged = [SCALE[0] + SCALE[1], SCALE[0], SCALE[1]]
        o = self.overall(score(bars), score(merged))
        # The merged bar pairs with one of its two bars; the other bar's four notes go unmatched.
        self.assertEqual(o["matched"], 12)
        self.assertAlmostEqual(o["recall"], 12 / 16)
        self.assertAlmostEqual(o["precision"], 12 / 16)

    def test_a_missing_stave(self):
        result = score_notes.score(self.write("t.xml", score(SCALE, SCALE)), self.write("r.xml", score(SCALE)))
        self.assertEqual(len(result["staves"]), 2)
        self.assertEqual(result["staves"][1]["recall"], 0.0)
        self.assertAlmostEqual(result["overall"]["recall"], 0.5)
        self.assertEqual(result["overall"]["precision"], 1.0)

    def test_staves_of_one_part_are_split_and_grace_notes_kept_apart(self):
        two = [note("C", 5, staff=1) + "<backup><duration>1</duration></backup>" + note("C", 3, staff=2)]
        split = score_notes.read_staves(self.write("two.xml", score(two, staves=2)))
        self.assertEqual([[[e.octave for e in bar] for bar in stave] for stave in split], [[[5]], [[3]]])
        graced = [note("D", 4, grace=True) + SCALE[0]]
        o = self.overall(score([SCALE[0]]), score(graced))
        self.assertEqual((o["truth"], o["read"], o["f1"]), (4, 4, 1.0))

    def test_a_multi_bar_rest_is_a_whole_bar_rest_per_bar(self):
        multi = ("<attributes><measure-style><multiple-rest>3</multiple-rest></measure-style></attributes>" +
                 rest("whole", 4, measure=True))
        written_out = [multi, rest("whole", 4, measure=True), rest("whole", 4, measure=True), SCALE[0]]
        only_first = [multi, SCALE[0]]
        separate = [rest("", 4, measure=True)] * 3 + [SCALE[0]]
        a = score_notes.read_staves(self.write("a.xml", score(written_out)))
        b = score_notes.read_staves(self.write("b.xml", score(only_first)))
        self.assertEqual(len(a[0]), 4)
        self.assertEqual(len(b[0]), 4)
        for other in (score(only_first), score(separate)):
            o = self.overall(score(written_out), other)
            self.assertEqual((o["truth"], o["f1"]), (7, 1.0))

    def test_a_whole_rest_alone_in_its_bar_is_the_bar_rest(self):
        three_four = "".join(note(s, 4) for s in "CDE")
        marked = [three_four, rest("whole", 3, measure=True)]
        plain = [three_four, rest("whole", 3)]
        o = self.overall(score(marked), score(plain))
        self.assertEqual((o["truth"], o["f1"]), (4, 1.0))
        # Beside other entries a whole rest keeps its value: a half rest there is still a wrong value.
        shared = [note("C", 4, "half") + rest("whole", 4)]
        o = self.overall(score(shared), score([note("C", 4, "half") + rest("half", 2)]))
        self.assertEqual((o["truth"], o["matched"]), (2, 1))

    def test_a_whole_rest_alone_in_its_voice_is_that_voices_bar_rest(self):
        # 2/4: two crotchets above, the lower voice's bar rest; written with measure="yes" or as a plain
        # whole rest of the bar's length, it is the same rest.
        upper = note("C", 5, voice=1) + note("D", 5, voice=1) + "<backup><duration>2</duration></backup>"
        o = self.overall(score([upper + rest("whole", 2, measure=True, voice=2)]),
                         score([upper + rest("whole", 2, voice=2)]))
        self.assertEqual((o["truth"], o["f1"]), (3, 1.0))
        # A whole rest that shares its voice with a note keeps its value.
        shared = [note("C", 4, "half", voice=1) + rest("whole", 4, voice=1)]
        o = self.overall(score(shared), score([note("C", 4, "half", voice=1) + rest("half", 2, voice=1)]))
        self.assertEqual((o["truth"], o["matched"]), (2, 1))

    def test_two_voices_on_one_note_pair_whichever_voice_the_file_lists_first(self):
        # 2/4 in quavers: the upper voice's quaver F and the lower voice's crotchet F start together.
        upper = note("F", 4, "eighth", voice=1) + note("E", 4, "eighth", voice=1)
        lower = note("F", 4, voice=2, duration=2)
        backup = "<backup><duration>2</duration></backup>"
        o = self.overall(score([upper + backup + lower]), score([lower + backup + upper]))
        self.assertEqual((o["truth"], o["f1"]), (3, 1.0))
        # The value still counts: a crotchet read for the quaver is a miss.
        wrong = note("F", 4, voice=1, duration=1) + note("E", 4, "eighth", voice=1)
        o = self.overall(score([upper + backup + lower]), score([lower + backup + wrong]))
        self.assertEqual((o["truth"], o["matched"]), (3, 2))

    def test_a_measure_ending_on_an_invisible_bar_line_goes_on_in_the_next(self):
        # A clef change in mid-bar written as two measures with no bar line between: one bar on the page.
        unseen = '<barline location="right"><bar-style>none</bar-style></barline>'
        split = [SCALE[0], note("G", 4) + note("A", 4) + unseen, note("B", 4) + note("C", 4), SCALE[0]]
        whole = [SCALE[0], SCALE[1], SCALE[0]]
        staves = score_notes.read_staves(self.write("split.xml", score(split)))
        self.assertEqual([len(bar) for bar in staves[0]], [4, 4, 4])
        self.assertEqual([e.onset for e in staves[0][1]], [0, 1, 2, 3])
        o = self.overall(score(split), score(whole))
        self.assertEqual((o["truth"], o["f1"]), (12, 1.0))
        # A visible bar line keeps the two measures apart.
        shown = [m.replace("none", "light-light") for m in split]
        self.assertEqual(len(score_notes.read_staves(self.write("shown.xml", score(shown)))[0]), 4)

    def test_unpitched_notes_match_the_notes_written_at_their_place(self):
        def drum(step, octave):
            return (f"<note><unpitched><display-step>{step}</display-step><display-octave>{octave}"
                    "</display-octave></unpitched><duration>1</duration><type>quarter</type></note>")
        o = self.overall(score([drum("E", 4) + note("C", 4) + note("F", 4, "half")]), score([SCALE[0]]))
        self.assertEqual((o["truth"], o["read"], o["matched"]), (3, 4, 1))
        o = self.overall(score([drum("E", 4) + note("C", 4) + note("F", 4, "half")]),
                         score([note("E", 4) + note("C", 4) + note("F", 4, "half")]))
        self.assertEqual((o["matched"], o["f1"]), (3, 1.0))
        # Written at the place of a sharpened note: the same, as it carries no alteration.
        sharp = note("F", 4).replace("<step>F</step>", "<step>F</step><alter>1</alter>")
        truth = score([sharp + note("G", 4) + note("A", 4, "half")])
        o = self.overall(truth, score([drum("F", 4) + drum("G", 4) + note("A", 4, "half")]))
        self.assertEqual((o["matched"], o["f1"]), (3, 1.0))
        # A place an octave off, or none given, matches nothing.
        o = self.overall(truth, score([drum("F", 5) + drum("", 4).replace("<display-step></display-step>", "")
                                       + note("A", 4, "half")]))
        self.assertEqual(o["matched"], 1)

    def test_damaged_input_is_an_error_not_a_crash(self):
        bad = self.write("bad.xml", "<score-partwise><part><measure>")
        good = self.write("good.xml", score(SCALE))
        self.assertEqual(score_notes.main(["score_notes.py", good, bad]), 1)
        self.assertEqual(score_notes.main(["score_notes.py", good]), 2)


if __name__ == "__main__":
    unittest.main()
