"""The balance report's statistics: the Wilson interval of a win rate, and which levels count as off
the curve of their neighbours once their uncertainty is taken into account."""
import importlib.machinery
import importlib.util
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
loader = importlib.machinery.SourceFileLoader("balance", os.path.join(HERE, "..", "..", "scripts", "balance"))
spec = importlib.util.spec_from_loader("balance", loader)
balance = importlib.util.module_from_spec(spec)
loader.exec_module(balance)


def plays(level, skill, wins, n, ratio_won=1.2, ratio_lost=0.8):
    return [{"level": level, "skill": skill, "seed": k + 1, "score": int((ratio_won if k < wins else ratio_lost) * 1000),
             "target": 1000, "stars": 1 if k < wins else 0, "won": int(k < wins)} for k in range(n)]


class Wilson(unittest.TestCase):
    def test_known_intervals(self):
        cases = [((0, 0), (0.0, 1.0)), ((5, 10), (0.2366, 0.7634)), ((10, 10), (0.7225, 1.0)),
                 ((0, 10), (0.0, 0.2775)), ((1, 3), (0.0615, 0.7923)), ((90, 100), (0.8256, 0.9448))]
        for (wins, n), (lo, hi) in cases:
            got = balance.wilson(wins, n)
            self.assertAlmostEqual(got[0], lo, places=3, msg=(wins, n))
            self.assertAlmostEqual(got[1], hi, places=3, msg=(wins, n))

    def test_more_plays_narrow_the_interval(self):
        widths = [hi - lo for lo, hi in (balance.wilson(n // 2, n) for n in (4, 16, 64, 256))]
        self.assertEqual(widths, sorted(widths, reverse=True))


class OffTheCurve(unittest.TestCase):
    def mark(self, rows, levels):
        summary = balance.summarise(rows, levels, ["novice"])
        return {(m["level"], m["kind"], m["by"]) for m in balance.outliers(summary, levels, ["novice"], 0.15)}

    def test_a_level_lost_by_bad_luck_in_few_seeds_is_not_marked(self):
        # Neighbours win 1 of 3; level 6 loses all 3: its interval (0-56 %) still holds their 33 %.
        levels = list(range(1, 12))
        rows = [r for l in levels for r in plays(l, "novice", 0 if l == 6 else 1, 3, 1.05, 0.95)]
        self.assertEqual(self.mark(rows, levels), set())

    def test_a_level_clearly_harder_or_easier_is_marked(self):
        levels = list(range(1, 12))
        wins = {4: 2, 8: 40}
        rows = [r for l in levels for r in plays(l, "novice", wins.get(l, 20), 40, 1.05, 0.95)]
        self.assertEqual(self.mark(rows, levels), {(4, "harder", "win rate"), (8, "easier", "win rate")})

    def test_when_every_play_is_won_the_score_decides(self):
        levels = list(range(1, 12))
        rows = [r for l in levels for r in plays(l, "novice", 10, 10, 2.0 if l == 5 else 3.0)]
        self.assertEqual(self.mark(rows, levels), {(5, "harder", "score")})


if __name__ == "__main__":
    unittest.main()
