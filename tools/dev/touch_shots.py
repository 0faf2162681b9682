#!/usr/bin/python3
"""Screenshots of the web page with the touch keypad, at the sizes and pixel
ratios of common tablets and a phone, on floors of 4, 16 and 25 tiles a side.
  DORVEX_SITE=build-web/site /usr/bin/python3 tools/dev/touch_shots.py OUT_DIR
The game is played on the keypad: a register with three players (levels 1,
13 and 22) is loaded through the page's "Load players" (replacing this
browser's players), then a game of each is started and shot at every view.
DORVEX_BROWSER=firefox shoots in Firefox (WebKitGTK cannot be a touch screen
of another size and pixel ratio)."""
import os
import shutil
import struct
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "hosts", "web"))
import game_keys  # noqa: E402
import test_touch_game  # noqa: E402
import webpage  # noqa: E402

VIEWS = [(1024, 768, 1), (1024, 768, 2), (768, 1024, 1), (768, 1024, 2), (390, 844, 3)]
PLAYERS = {"Ann": 4, "Big": 16, "Max": 25}  # name: board size


def register():
    return b"".join(bytes([16]) + name.encode().ljust(16) + struct.pack("<hhh", 0, size, 0)
                    for name, size in PLAYERS.items())


def load_register(driver, site):
    driver.get(site.url(seed=1, args="e"))
    webpage.wait_state(driver, "running")
    driver.execute_script("""
        window.beforeLoading = true;
        const input = document.getElementById('register-file'), files = new DataTransfer();
        files.items.add(new File([new Uint8Array(arguments[0])], 'DORVEX.dat'));
        input.files = files.files;
        input.dispatchEvent(new Event('change'));""", list(register()))
    # The page asks whether the file's players replace this browser's or join them.
    webpage.wait_for(driver, "document.getElementById('load-choice').open", 10)
    driver.find_element("css selector", "#load-choice button[value=replace]").click()
    webpage.wait_for(driver, "!window.beforeLoading && window.dorvex && dorvex.state === 'running'")  # started again
    for step in ("Esc", "0"):  # the title, then the sound question of this browser's first run
        test_touch_game.use_pad(driver, step)
        game_keys.wait_still(driver)


def play(driver, steps):
    for step in steps:
        test_touch_game.use_pad(driver, step)
        if step != "abc":
            game_keys.wait_still(driver)


def shoot_views(driver, out, size):
    """The running game at every view: the page lays itself out again at each."""
    for width, height, ratio in VIEWS:
        webpage.set_viewport(driver, width, height, ratio, mobile=True)
        game_keys.wait_still(driver)
        path = os.path.join(out, f"touch-{width}x{height}@{ratio}-floor{size}.png")
        driver.save_screenshot(path)
        print(path)
    webpage.clear_viewport(driver)


def main(out):
    os.makedirs(out, exist_ok=True)
    site = webpage.Site()
    profile = tempfile.mkdtemp(prefix="dorvex_shots_")
    driver = webpage.browser(profile=profile, touch=True)
    try:
        load_register(driver, site)
        # Ann's game on 4 x 4 tiles, then back to the menu for Big's on 16 x 16
        # and Max's on 25 x 25.
        play(driver, ["abc", "text:Ann", "field:insertLineBreak", "Enter", "1"])
        shoot_views(driver, out, PLAYERS["Ann"])
        for name in ("Big", "Max"):
            play(driver, ["Esc", "y", "Enter", "2", "abc", "text:" + name, "field:insertLineBreak", "Enter", "1"])
            shoot_views(driver, out, PLAYERS[name])
    finally:
        driver.quit()
        site.close()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "touch-shots")
