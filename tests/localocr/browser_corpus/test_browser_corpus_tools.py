#!/usr/bin/python3
"""The accuracy figures are only as good as the scorer's arithmetic and the corpus plan:
edit distance, normalisation, pooling and floors; a seed that always gives the same,
balanced corpus of characters the fonts draw themselves."""
import collections
import sys
import unittest
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
import make_browser_corpus as corpus  # noqa: E402
import score_browser_corpus as scorer  # noqa: E402


class Scoring(unittest.TestCase):
    def test_edit_distance(self):
        cases = [
            ("", "", 0, []),
            ("设置", "", 2, [("设", ""), ("置", "")]),
            ("", "ab", 2, [("", "a"), ("", "b")]),
            ("已保存", "己保存", 1, [("已", "己")]),
            ("文件夹", "文夹", 1, [("件", "")]),
            ("上一步", "上一一步", 1, [("", "一")]),
            ("abcdef", "azced", 3, None),
        ]
        for truth, read, distance, errors in cases:
            with self.subTest(truth=truth, read=read):
                found, pairs = scorer.alignment(truth, read)
                self.assertEqual(found, distance)
                self.assertEqual(len(pairs), distance)
                if errors is not None:
                    self.assertEqual(pairs, errors)

    def test_normalisation_ignores_width_and_whitespace_only(self):
        cases = [
            ("版本 2.4.1，发布", "版本2.4.1,发布"),  # full-width comma is a comma
            ("ＡＢＣ１２３", "ABC123"),
            ("第一行\n 第二行\t", "第一行第二行"),
            ("稍候…", "稍候..."),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(scorer.normalised(text), expected)
        # Curly and straight quotes are different characters to a reader.
        self.assertNotEqual(scorer.normalised("“testing”"), scorer.normalised('"testing"'))

    def test_accuracy_is_pooled_over_characters_not_averaged_over_pictures(self):
        results = [
            {"length": 2, "distance": 2, "size": 12},
            {"length": 98, "distance": 0, "size": 20},
        ]
        self.assertAlmostEqual(scorer.pooled(results), 0.98)

    def test_floors(self):
        table = {"pooled": 0.98, "size": {12: {"pooled": 0.97}, 20: {"pooled": 0.99}}}
        cases = [
            (None, {}, 0),
            (0.98, {12: 0.97}, 0),
            (0.985, {}, 1),
            (None, {12: 0.975}, 1),
            (0.99, {12: 0.975, 13: 0.5}, 3),  # a size without pictures misses its floor
        ]
        for pooled, sizes, missed in cases:
            with self.subTest(pooled=pooled, sizes=sizes):
                self.assertEqual(len(scorer.floors_missed(table, pooled, sizes)), missed)


class Plan(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sources = corpus.Sources()
        cls.combinations = len(corpus.SIZES) * len(corpus.FONTS) * len(corpus.BACKGROUNDS)
        cls.samples = corpus.plan_corpus(7, 2 * cls.combinations, cls.sources)

    def test_a_seed_gives_one_plan(self):
        again = corpus.plan_corpus(7, 2 * self.combinations, self.sources)
        self.assertEqual(again, self.samples)
        other = corpus.plan_corpus(8, 2 * self.combinations, self.sources)
        self.assertNotEqual([s["lines"] for s in other], [s["lines"] for s in self.samples])

    def test_every_size_font_and_background_equally_often(self):
        for field in ("size", "font", "background"):
            counts = collections.Counter(sample[field] for sample in self.samples)
            with self.subTest(field=field):
                self.assertEqual(len(set(counts.values())), 1, counts)

    def test_texts_are_new_common_and_drawn_by_the_chosen_font(self):
        coverage = {key: corpus.font_coverage(*corpus.FONTS[key]) for key in corpus.FONTS}
        seen = set()
        for sample in self.samples:
            text = "\n".join(sample["lines"])
            with self.subTest(name=sample["name"], text=text):
                self.assertNotIn(text, seen)
                seen.add(text)
                self.assertTrue(1 <= len(sample["lines"]) <= 4)
                self.assertEqual(len(sample["lines"]) > 1, sample["kind"].endswith("block"))
                for character in text.replace("\n", ""):
                    self.assertTrue(corpus.is_allowed(character), character)
                    if character != " ":
                        self.assertIn(ord(character), coverage[sample["font"]], character)

    def test_wrapping_keeps_words_and_closing_punctuation(self):
        text = "请查看 https://www.debian.org/distrib/ 上的说明，然后再试。"
        for width in range(6, 30):
            lines = corpus.wrap(text, width)
            with self.subTest(width=width, lines=lines):
                self.assertEqual("".join(lines).replace(" ", ""), text.replace(" ", ""))
                self.assertTrue(any("https://www.debian.org/distrib/" in line
                                    for line in lines))
                for line in lines[1:]:
                    self.assertNotIn(line[0], corpus.NO_LINE_START)


if __name__ == "__main__":
    unittest.main()
