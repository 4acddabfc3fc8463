#!/usr/bin/env python3
"""scripts/check-layers against a small source tree with one planted include per case."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers")

# The headers the planted includes name, one per layer.
TREE = ["platform/core/Engine.h", "platform/audio/Mixer.h", "ui/Palette.h", "shell/Settings.h", "play/Scores.h", "scenes/PlayScene.h",
        "app/Runner.h"]

# (including file, include line, what the report must say; None: allowed)
CASES = [
    ("platform/core/Engine.cpp", '#include "platform/core/Engine.h"', None),
    ("platform/core/Engine.cpp", '#include "platform/audio/Mixer.h"', None),
    ("platform/physics/PhysicsWorld.cpp", '#include "platform/core/Engine.h"', None),
    ("platform/physics/PhysicsWorld.cpp", '#include "platform/audio/Mixer.h"',
     "the engine's physics/ room may not use its audio/ room"),
    ("platform/core/Engine.cpp", "#include <SDL.h>", None),
    ("platform/core/Engine.cpp", "#include <box2d/box2d.h>", None),
    ("platform/core/Engine.cpp", "#include <vector>", None),
    ("platform/core/Engine.cpp", '#include "shell/Settings.h"',
     "the engine (src/platform) may not include the behaviours (src/shell)"),
    ("platform/core/Engine.cpp", '  #  include "../../scenes/PlayScene.h"',
     "the engine (src/platform) may not include the scene builders (src/scenes)"),
    ("platform/core/Engine.cpp", '#include "ui/Palette.h"', "may not include the shared look (src/ui)"),
    ("platform/core/Engine.cpp", "#include <CLI/CLI.hpp>", "the engine (src/platform) may not use CLI11"),
    ("platform/core/Engine.cpp", "#include <nlohmann/json.hpp>", "may not use the JSON reader"),
    ("ui/Palette.h", '#include "shell/Settings.h"', "the shared look (src/ui) may not include the behaviours"),
    ("shell/Settings.cpp", '#include "play/Scores.h"', None),
    ("play/Scores.cpp", '#include "shell/Settings.h"', "the behaviours in src/play may not include src/shell, which comes after"),
    ("play/Scores.cpp", '#include "play/Scores.h"', None),
    ("shell/Settings.cpp", '#include "ui/Palette.h"', None),
    ("shell/Settings.cpp", '#include "Settings.h"', None),
    ("shell/Settings.cpp", "#include <toml++/toml.h>", None),
    ("shell/Settings.cpp", '#include "scenes/PlayScene.h"',
     "the behaviours (src/shell) may not include the scene builders (src/scenes)"),
    ("play/Scores.cpp", '#include "app/Runner.h"', "the behaviours (src/play) may not include the app (src/app)"),
    ("play/Scores.cpp", "#include <SDL_image.h>", "may not use SDL2"),
    ("play/Scores.cpp", "#include <sqlite3.h>", "may not use SQLite"),
    ("play/Scores.cpp", "#include <curl/curl.h>", "may not use libcurl"),
    ("play/Scores.cpp", '#include "Missing.h"', "not a header of any layer"),
    ("scenes/PlayScene.cpp", '#include "play/Scores.h"', None),
    ("scenes/PlayScene.cpp", '#include "app/Runner.h"', "the scene builders (src/scenes) may not include the app"),
    ("scenes/PlayScene.cpp", "#include <box2d/box2d.h>", "may not use Box2D"),
    ("app/Runner.cpp", '#include "scenes/PlayScene.h"', None),
    ("app/Runner.cpp", "#include <CLI/CLI.hpp>", None),
    ("app/Runner.cpp", "#include <SDL.h>", "the app (src/app) may not use SDL2"),
    ("app/Runner.cpp", "#include <gtest/gtest.h>", "may not use a test library"),
]


def run_check(src):
    return subprocess.run([sys.executable, SCRIPT, src], capture_output=True, text=True)


class CheckLayers(unittest.TestCase):
    # Returns the source folder and the line the planted include is on.
    def make_tree(self, root, planted):
        src = os.path.join(root, "src")
        for header in TREE:
            os.makedirs(os.path.dirname(os.path.join(src, header)), exist_ok=True)
            with open(os.path.join(src, header), "w") as f:
                f.write("#pragma once\n")
        path, line = planted
        full = os.path.join(src, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        before = open(full).read().count("\n") if os.path.exists(full) else 0
        with open(full, "a") as f:
            f.write(f"// a file of the game\n{line}\n")
        return src, before + 2

    def test_each_planted_include(self):
        for path, line, expected in CASES:
            with self.subTest(file=path, include=line), tempfile.TemporaryDirectory() as root:
                src, number = self.make_tree(root, (path, line))
                result = run_check(src)
                if expected is None:
                    self.assertEqual(result.returncode, 0, result.stdout)
                    self.assertEqual(result.stdout, "")
                else:
                    self.assertEqual(result.returncode, 1)
                    shown = re.sub(r"#\s*include\s*", "#include ", line.strip())
                    self.assertIn(f"src/{path}:{number}: {shown}: ", result.stdout)
                    self.assertIn(expected, result.stdout)

    def test_an_engine_file_outside_the_rooms(self):
        for path in ("platform/Stray.cpp", "platform/cellar/Stray.cpp"):
            with self.subTest(file=path), tempfile.TemporaryDirectory() as root:
                src, _ = self.make_tree(root, (path, '#include "platform/core/Engine.h"'))
                result = run_check(src)
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"src/{path}: not in any of the engine's rooms", result.stdout)

    def test_the_game_passes(self):
        game = os.path.join(os.path.dirname(SCRIPT), "..", "src")
        result = run_check(game)
        self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == "__main__":
    unittest.main()
