#!/usr/bin/env python3
"""One session a player has, played on the real client against the
development server under an X server of its own (run through xvfb-run), with
real keystrokes, clicks and drags. The player signs in, picks a character,
enters the game, walks with the keys and by a click, says a line in Local,
opens the backpack and drags coins out of it onto the ground, fills an
action bar slot with a spell through the bar's menu and dialogs, binds a key
to it and casts the spell with that key, turns an option off, buys a flask of
water from the merchant, walks off and attacks a wolf until it dies,
fights it again when it comes back and sees the blows burst on it, walks
into the house and opens the chest there, logs out and lands back on the
character list. A second run with the same HOME finds the slot,
its key and the option as they were left.

Every stage checks what the server received (its transcript, or its log)
and what the client drew (regions of a screenshot against what only the
right screen shows). Waits are on log lines, transcript entries or the
screen itself, each with a time-out that fails the stage by name; the last
screenshot of a failed stage is kept as failed-<stage>.png beside the others.

Usage: play_session.py VELMORAN DEVSERVER REPO_ROOT ARTEFACT_DIR"""
import datetime
import json
import os
import re
import shutil
import statistics
import sys
import tempfile
import traceback
from pathlib import Path

import beat
import layout
import screen
from harness import Camera, Client, DevServer, Failed, Hands, copy_if_present, wait_for

ACCOUNT = ("demo@velmoran.test", "demo")
# Long enough that its colour run reaches past any line the server's own
# speakers say; its letters include the walking keys, which must not walk.
LINE = "Good evening, everyone on this quiet island: the wolves are restless tonight"
HOTKEY = "F1"


class Play:
    """The state one play session carries from stage to stage."""

    def __init__(self, client_bin, devserver_bin, root, artefacts):
        self.root = Path(root)
        self.artefacts = Path(artefacts)
        self.artefacts.mkdir(parents=True, exist_ok=True)
        for old in self.artefacts.glob("*.png"):
            old.unlink()
        self.tmp = Path(tempfile.mkdtemp(prefix="velmoran-e2e-", dir=os.environ.get("TMPDIR")))
        self.home = self.tmp / "home"
        self.home.mkdir()
        self.data = self.home / ".local/share/Velmoran"
        self.client_src = Path(client_bin)
        self.server = DevServer(devserver_bin, self.tmp)
        self.client = None
        self.camera = None
        self.hands = None
        self.run = 0
        # The title screen's colour where the game view will be.
        self.title_colour = None

    # ---- shared steps

    def start_client(self):
        """Starts a client whose configuration points at the server. It reads
        its configuration next to its executable first, so a copy of it gets
        its own and nothing in the build or source tree is touched."""
        web, game, ca = self.server.ports()
        bin_dir = self.tmp / "bin"
        if not bin_dir.exists():
            bin_dir.mkdir()
            shutil.copy(self.client_src, bin_dir / "velmoran")
            (bin_dir / "client_conf.yaml").write_text(
                f"server_address: 127.0.0.1:{game}\nsite_url: http://127.0.0.1:{web}\nextra_ca: {ca}\n")
        self.run += 1
        self.client = Client(bin_dir / "velmoran", self.root, self.home,
                             self.tmp / f"client{self.run}.out")
        window = self.client.find_window()
        self.camera = Camera(self.client, self.artefacts)
        self.hands = Hands(window)
        geometry = self.client.geometry()
        if geometry != layout.WINDOW:
            raise Failed(f"the window is {geometry[0]}x{geometry[1]}, not 1280x720")
        self.client.log.wait(r"engine::window", 30, "client.log holds no line of the window")
        self.client.log.wait(r"login screen reached", 90, "the client did not reach the login screen")
        self.client.check_alive("after reaching the login screen")

    def photo(self, name, check, seconds=20):
        return self.camera.expect(f"run{self.run}_{name}", check, seconds)

    def sign_in(self):
        self.hands.focus()
        # The e-mail field has the keyboard focus when the form opens. Each
        # step waits until the screen shows the one before: a key and text
        # that reach a slow frame together are taken keys first, so the
        # address's end or the password would land in the wrong field.
        self.hands.type(ACCOUNT[0])
        self.photo("email_typed", email_typed)
        self.hands.key("Tab")
        self.photo("password_focused", password_focused)
        self.hands.type(ACCOUNT[1])
        self.photo("sign_in_form", password_typed)
        accepted = len(self.server.log.find("sign-in accepted"))
        self.hands.key("Return")
        self.server.log.wait("sign-in accepted", 30, "the web site saw no accepted sign-in",
                             count=accepted + 1)
        self.client.check_alive("after signing in")
        self.photo("character_list", character_list_shown)

    def play_first_character(self):
        """Plays the first character and waits until the game server has
        taken the login; returns the transcript's mark from before it."""
        tokens = len(self.server.log.find("game token issued"))
        logins = len(self.server.log.find("logged in$"))
        since = self.server.transcript.mark()
        # Enter presses the list's default button (play). A press the list
        # missed is repeated, but only while the list is still on screen: in
        # the game Enter would open the chat instead.
        for _ in range(3):
            self.hands.key("Return")
            try:
                self.server.log.wait("game token issued", 10, "", count=tokens + 1)
                break
            except Failed:
                if character_list_shown(self.camera.take(f"run{self.run}_still_listed")) is not None:
                    raise Failed("Enter on the character list asked for no game token "
                                 "and the list is gone")
        else:
            raise Failed("no game token was asked for")
        self.server.log.wait("logged in$", 30, "the game server refused or never saw the login",
                             count=logins + 1)
        self.server.transcript.wait(r" Login ", 10, "the transcript holds no login frame",
                                    since=since)
        self.client.check_alive("after connecting")
        return since

    def session(self):
        """The transcript's number for the current game session ("#2")."""
        login = self.server.transcript.find(r" Login ")[-1]
        return re.search(r" (#\d+) ", login).group(1)

    def frames(self, pattern, since):
        """Frames of the current session after `since` that match `pattern`."""
        return self.server.transcript.find(rf" {self.session()} {pattern}", since)

    def wait_frame(self, pattern, seconds, what, since, count=1):
        return self.server.transcript.wait(rf" {self.session()} {pattern}", seconds, what, since, count)

    def in_game(self, picture):
        """None when the game view shows the island."""
        colour = picture.mean(layout.GAME_VIEW_MIDDLE)
        if not layout.is_grass(colour):
            return f"the game view does not show the island's grass (mean {colour})"
        if self.title_colour and screen.distance(colour, self.title_colour) < 30:
            return "the game view still shows the title screen"
        return None

    def close_window(self):
        status = self.client.close()
        if status != 0:
            raise Failed(f"the client ended with status {status}")

    def cleanup(self, failed):
        if self.client:
            self.client.kill()
        self.server.stop()
        for path in [self.data / "client.old.log", self.data / "client.log", self.server.transcript.path,
                     self.server.log.path,
                     *self.tmp.glob("client*.out")]:
            copy_if_present(path, self.artefacts)
        if failed:
            # The whole logs are kept beside the screenshots; their ends go
            # to the test's output.
            for path, lines in [(p, 200) for p in sorted(self.tmp.glob("client*.out"))] + [
                    (self.server.log.path, 100), (self.tmp / "ready", 5),
                    (self.server.transcript.path, 60), (self.data / "client.log", 200)]:
                if path.is_file():
                    tail = path.read_text(errors="replace").splitlines()[-lines:]
                    print(f"---- {path.name} (last {lines} lines)", *tail, sep="\n", file=sys.stderr)
        shutil.rmtree(self.tmp, ignore_errors=True)


# ---- what the screens must show


def title_backdrop(picture):
    colour = picture.mean(layout.TITLE_SKY)
    if not layout.is_night_sky(colour):
        return f"the title screen's night sky is not drawn ({colour})"
    return None


def login_form_shown(picture):
    well = picture.share_near(layout.EMAIL_FIELD, layout.FIELD_WELL, 8)
    typed = picture.rightmost(layout.EMAIL_FIELD, layout.WHITE, 40)
    return title_backdrop(picture) or (
        None if well > 0.8 and typed is None
        else f"no empty e-mail field of the sign-in form ({well:.0%} of it dark)")


def email_typed(picture):
    right = picture.rightmost(layout.EMAIL_FIELD, layout.WHITE, 40)
    well = picture.share_near(layout.EMAIL_FIELD, layout.FIELD_WELL, 8)
    if well < 0.5 or right is None or not layout.EMAIL_END <= right <= layout.EMAIL_END + 12:
        return f"the e-mail address is not in its field, whole (its text ends at x {right})"
    return title_backdrop(picture)


def password_focused(picture):
    caret = picture.count_near(layout.PASSWORD_FIELD, layout.WHITE, 40)
    return None if caret >= 8 else "the password field shows no caret after Tab"


def password_typed(picture):
    bullets = picture.count_near(layout.PASSWORD_FIELD, layout.WHITE, 40)
    if bullets < 35:
        return f"the password field does not show the password's bullets ({bullets} white pixels)"
    return email_typed(picture)


def character_list_shown(picture):
    share = picture.share_near(layout.CHARACTER_FIRST_ROW, layout.SELECTION_BLUE, 20)
    if share < 0.5:
        return f"no selected first row of a character list ({share:.0%} of it on the selection blue)"
    return title_backdrop(picture)


def house_edge(picture):
    """Where the brick house's west wall begins on the rows that cross it
    (the median, as a creature or a name may stand in front of one row)."""
    edges = []
    for y in layout.HOUSE_ROWS:
        run = 0
        for x in range(*layout.HOUSE_SCAN):
            run = run + 1 if layout.is_brick(picture.pixel(x, y)) else 0
            if run == 8:
                edges.append(x - 7)
                break
    return statistics.median(edges) if len(edges) >= 3 else None


def house_in_view(picture):
    return None if house_edge(picture) else "the brick house is not in view"


def house_at(expected):
    def check(picture):
        found = house_edge(picture)
        if found is None or abs(found - expected) > 4:
            return (f"the house's west wall is at x {found}, not {expected}: "
                    "the view did not follow the steps")
        return None
    return check


def slot_holds_mend_wounds(picture, index=0):
    share = picture.share_near(layout.action_slot(index), layout.MEND_WOUNDS_DISC, 10)
    if share < 0.2:
        return (f"action slot {index + 1} does not show the healing spell's icon "
                f"({share:.0%} of its disc colour)")
    return None


def slot_labelled(picture, index=0):
    white = picture.count_near(layout.action_slot_label(index), layout.WHITE, 40)
    if white < 8:
        return f"action slot {index + 1} carries no key label ({white} white pixels)"
    return None


def typed_up_to(x):
    """A check that the chat field shows typed text reaching `x`."""
    def check(picture):
        right = picture.rightmost(layout.CHAT_INPUT, layout.WHITE, 40)
        return None if right is not None and right >= x else (
            f"the chat field's text ends at x {right}, not yet {x}: the typed letters are not all in")
    return check


def ping_shown(picture):
    return picture.count_near(layout.PING_READOUT, layout.WHITE, 60) > 30


def slot_menu_open(picture, slot=0):
    x, y = layout.action_slot_centre(slot)
    text = picture.count_near((x + 5, y + 5, 110, 60), layout.MENU_TEXT, 20)
    return None if text > 40 else "the slot's menu did not open at the pointer"


def spell_icons_in_dialog(picture):
    """Which of the healing and the attack spell's icons the dialog area shows."""
    return (picture.count_near(layout.DIALOG_AREA, layout.MEND_WOUNDS_DISC, 10) > 50,
            picture.count_near(layout.DIALOG_AREA, layout.EMBER_BOLT_DISC, 10) > 50)


def healing_disc(picture):
    return picture.bounds(layout.DIALOG_AREA, layout.MEND_WOUNDS_DISC, 10)


def spell_dialog(picture):
    return None if spell_icons_in_dialog(picture) == (True, True) else "no dialog lists the two spells"


def target_dialog(picture):
    return (None if spell_icons_in_dialog(picture) == (True, False)
            else "no dialog shows the healing spell alone")


def hotkey_dialog(picture):
    well = picture.share_near(layout.HOTKEY_FIELD, layout.CELL_BACKGROUND, 8)
    return None if well > 0.6 else f"no hotkey dialog with its key field ({well:.0%} of it dark)"


def backpack_docked(picture):
    gold = picture.share_near(layout.DOCK_FIRST_SLOT, layout.GOLD, 30)
    if gold < 0.1:
        return ("no container window at the top of the right-hand dock shows the "
                f"backpack's gold ({gold:.0%})")
    return None


def slot_empty(picture, index):
    return picture.share_near(layout.action_slot(index), layout.CELL_BACKGROUND, 12) > 0.6


# ---- the stages of the first run


def start(play):
    """The server starts; the client opens its window and reaches the login screen."""
    play.start_client()
    picture = play.photo("login_screen", login_form_shown)
    play.title_colour = picture.mean(layout.GAME_VIEW_MIDDLE)


def sign_in(play):
    """The player signs in through the form; the character list opens."""
    play.sign_in()


def enter_game(play):
    """The first character plays; the game view shows the island and pings go out every 2 s."""
    since = play.play_first_character()
    # Entering the game asks for the chat's channels, in its first frame there.
    requested = play.wait_frame("RequestChannels", 30,
                                "the client did not ask for the chat channels: it never entered the game",
                                since)
    entered = transcript_time(requested[0])
    # Pings go out only in the game, one every 2 s. The first frames in the
    # game may be slow and send several at once, so the beat is judged over
    # a span of pings long enough that a slow start cannot decide it.
    verdict = []

    def beat_kept():
        verdict[:] = [beat.judge([transcript_time(line) for line in play.frames("Ping$", since)],
                                 entered)]
        return verdict[0] is None

    try:
        wait_for(beat_kept, 90, "")
    except Failed:
        raise Failed(f"the pings do not keep a 2 s beat: {verdict[0]}")
    pings = [round(transcript_time(line) - entered, 3) for line in play.frames("Ping$", since)]
    print(f"e2e: pings {pings} s after entering the game")
    play.client.check_alive("in the game")
    play.photo("in_game", play.in_game)


def transcript_time(line):
    """The time of a transcript line, in seconds."""
    return datetime.datetime.strptime(line.split("Z ")[0], "%Y-%m-%dT%H:%M:%S.%f").timestamp()


def resize(play):
    """At 800 x 500 the game view, still centred, shows the island; back at 1280 x 720 too."""
    play.client.resize(800, 500)

    # A loaded machine may photograph the window before the client has drawn
    # at its new size: what each check reads must differ from the frame
    # drawn for the size before.
    def small_view(picture):
        if (picture.width, picture.height) != (800, 500):
            return f"the resized window is {picture.width} x {picture.height}"
        for region in (layout.RESIZED_VIEW_MIDDLE, layout.RESIZED_VIEW_WEST):
            colour = picture.mean(region)
            if not layout.is_grass(colour):
                return f"the resized game view does not show the island at {region} ({colour})"
        return None

    play.photo("resized", small_view)
    play.client.resize(*layout.WINDOW)

    def full_view(picture):
        if (picture.width, picture.height) != layout.WINDOW:
            return f"the window is {picture.width} x {picture.height} again"
        black = picture.share_near(layout.BEYOND_RESIZED, (0, 0, 0), 4)
        if black > 0.5:
            return f"the window is not drawn beyond 800 x 500 yet ({black:.0%} of it black)"
        return play.in_game(picture)

    play.photo("restored", full_view)


def walk_with_keys(play):
    """The arrow keys step East and back West: the transcript holds the steps
    and the world scrolls one tile under the player each time."""
    edge = house_edge(play.photo("before_walking", house_in_view))
    since = play.server.transcript.mark()

    play.hands.key("Right")
    play.wait_frame(r"MovePlayer \{ direction: East \}", 10,
                    "the transcript holds no East step after the Right arrow", since)
    play.photo("walked_east", house_at(edge - layout.TILE))
    # The next step waits for the answer and the step time of the last one.
    for _ in range(5):
        play.hands.key("Left")
        try:
            play.wait_frame(r"MovePlayer \{ direction: West \}", 2, "", since)
            break
        except Failed:
            pass
    else:
        raise Failed("the transcript holds no West step after the Left arrow")
    # Each West step the server took scrolls the view back one tile.
    wests = len(play.frames(r"MovePlayer \{ direction: West \}", since))
    play.photo("walked_back", house_at(edge - layout.TILE + wests * layout.TILE))
    play.client.check_alive("while walking")


def walk_by_click(play):
    """A click three tiles west walks there step by step and a click three
    tiles east walks back: the transcript holds the steps and the world
    scrolls three tiles under the player each way."""
    edge = house_edge(play.photo("before_clicking", house_in_view))
    east = 0
    for name, dx in (("walked_west_by_click", -3), ("walked_back_by_click", 3)):
        since = play.server.transcript.mark()
        play.hands.click(*layout.tile_centre(dx, 0))
        play.wait_frame("MovePlayer", 20,
                        f"the transcript holds no steps after a click {abs(dx)} tiles away", since,
                        count=abs(dx))
        east += dx
        play.photo(name, house_at(edge - east * layout.TILE))


def say_in_local(play):
    """Enter, a typed line, Enter: the Say frame goes out and the chat panel
    shows the line in Local's yellow; its letters walk nowhere."""
    since = play.server.transcript.mark()
    play.hands.key("Return")
    # Typed before the field has the keyboard, the letters would walk.
    play.photo("chat_field_focused", lambda p: None if p.count_near(
        layout.CHAT_CARET, layout.WHITE, 40) >= 10 else "the chat field shows no caret after Enter")
    play.hands.type(LINE)
    # Enter in the frame that takes the line's last letters would go first.
    play.photo("line_typed", typed_up_to(layout.LINE_END))
    play.hands.key("Return")
    play.wait_frame(re.escape(f'Say {{ message: "{LINE}", target: Local }}'), 10,
                    "the transcript holds no Say frame with the typed line", since)
    if play.frames("MovePlayer", since):
        raise Failed("typing the line walked the character: the keys did not go to the chat field")

    def line_shown(picture):
        # The speakers of the demo island say short lines; only the long
        # typed one reaches this far right.
        right = picture.rightmost(layout.CHAT_MESSAGES, layout.LOCAL_YELLOW, 30)
        if right is None or right < 700:
            return f"no yellow line in the chat panel reaches past x 700 (rightmost {right})"
        return None

    play.photo("said", line_shown)


def open_backpack(play):
    """A secondary click on the worn backpack uses it: the UseItem frame goes
    out and the backpack's window docks below the equipment, its coins first."""
    play.photo("dock_empty",
               lambda p: None if backpack_docked(p) else "the right-hand dock is not empty")
    since = play.server.transcript.mark()
    play.hands.click(*layout.BACKPACK_SLOT, button=3)
    play.wait_frame(r"UseItem \{ position: Position \{ x: 65534, y: 3, z: 0 \}, item_id: 160", 10,
                    "the transcript holds no use of the worn backpack", since)
    play.photo("backpack_open", backpack_docked)


def move_item(play):
    """The backpack's coins are dragged onto the tile east of the player: the
    MoveItem frame goes out, the coins lie on that tile and the backpack's
    first slot holds what came after them."""
    tile = layout.tile_centre(1, 0)
    ground = (tile[0] - layout.TILE // 2, tile[1] - layout.TILE // 2, layout.TILE, layout.TILE)

    def coins_on_ground(picture):
        return picture.share_near(ground, layout.GOLD, 30) > 0.05

    play.photo("before_moving",
               lambda p: "coins lie east of the player already" if coins_on_ground(p) else None)
    since = play.server.transcript.mark()
    slot = layout.DOCK_FIRST_SLOT
    play.hands.drag((slot[0] + slot[2] // 2, slot[1] + slot[3] // 2), tile)
    # The player is back on the spawn tile (100, 100, 7) after the walks.
    play.wait_frame(r"MoveItem \{ from: Position \{ x: 65535, .* amount: 25, "
                    r".* to: Position \{ x: 101, y: 100, z: 7 \} \}", 10,
                    "the transcript holds no move of the 25 coins to the tile east of the player", since)

    def moved(picture):
        if not coins_on_ground(picture):
            return "no coins lie east of the player"
        if backpack_docked(picture) is None:
            return "the backpack's first slot still shows the coins"
        return None

    play.photo("moved", moved)


def pick_from_slot_menu(play, row, slot=0):
    """Opens the slot's menu with the secondary button and picks `row`."""
    x, y = layout.action_slot_centre(slot)
    play.hands.click(x, y, button=3)
    play.photo(f"slot_menu_{row}", slot_menu_open)
    play.hands.click(x + 40, y + layout.MENU_FIRST_ROW + row * layout.MENU_ROW_PITCH)


def assign_spell(play):
    """The first action slot gets the healing spell through its menu, the
    spell dialog and the target dialog; the bar draws the spell's icon."""
    pick_from_slot_menu(play, layout.MENU_ASSIGN_SPELL)
    row, row_back = layout.spell_row(healing_disc(play.photo("spell_dialog", spell_dialog)))
    play.hands.click(*row)
    play.photo("spell_selected", lambda p: None if p.share_near(
        row_back, layout.SELECTION_BLUE, 12) > 0.5 else "the healing spell's row is not selected")
    play.hands.key("Return")
    # The spell is aimed, so the target dialog asks at whom.
    choice, box = layout.use_on_yourself(healing_disc(play.photo("target_dialog", target_dialog)))
    play.hands.click(*choice)
    play.photo("aimed", lambda p: None if p.share_near(
        box, layout.TICK_GREY, 12) > 0.5 else "\"Use on yourself\" is not chosen")
    play.hands.key("Return")
    play.photo("slot_filled", lambda p: slot_holds_mend_wounds(p) or (
        None if slot_empty(p, 1) else "the second action slot is not empty"))


def bind_hotkey(play):
    """The hotkey dialog binds F1 to the slot: the bar draws the key's label
    and the character's action bar file holds it."""
    pick_from_slot_menu(play, layout.MENU_ASSIGN_HOTKEY)
    play.photo("hotkey_dialog", hotkey_dialog)
    play.hands.key(HOTKEY)

    def key_shown(picture):
        span = picture.span(layout.HOTKEY_FIELD, layout.WHITE, 80)
        if span is None or span[1] - span[0] >= layout.HOTKEY_NAME_SHORT:
            return f"the hotkey field does not show the pressed key (text spans {span})"
        return hotkey_dialog(picture)

    play.photo("key_pressed", key_shown)
    play.hands.key("Return")
    play.photo("slot_bound", lambda p: slot_holds_mend_wounds(p) or slot_labelled(p))

    def saved():
        files = list((play.data / "actionbars").glob("*.json"))
        return files and HOTKEY in files[0].read_text()
    wait_for(saved, 10, "the action bar was not written to its file with the key")


def cast_by_hotkey(play):
    """F1 casts the slot's spell on the player: the CastSpell frame goes out."""
    since = play.server.transcript.mark()
    play.hands.key(HOTKEY)
    play.wait_frame(r"CastSpell \{ spell_id: 1, target: Agent\(", 10,
                    "the transcript holds no cast of the healing spell after its key", since)
    play.photo("cast", lambda p: slot_holds_mend_wounds(p) or play.in_game(p))


def change_option(play):
    """The options window opens from its button; "Show ping" is turned off:
    the ping readout disappears and the settings file says so."""
    play.photo("ping_shown", lambda p: None if ping_shown(p) else "the ping readout is not shown")
    play.hands.click(*layout.OPTIONS_BUTTON)

    def ticked(on):
        def check(picture):
            grey = picture.share_near(layout.SHOW_PING_TICK, layout.TICK_GREY, 20)
            if (grey > 0.5) != on:
                return f"the Show ping box is {'not ' if on else ''}ticked ({grey:.0%} of it grey)"
            return None
        return check

    play.photo("options", ticked(True))
    play.hands.click(*layout.SHOW_PING_ROW)
    play.photo("option_changed", lambda p: ticked(False)(p) or (
        "the ping readout is still shown" if ping_shown(p) else None))
    play.hands.key("Return")
    play.photo("options_closed", lambda p: play.in_game(p) or (
        "the ping readout came back" if ping_shown(p) else None))

    def saved():
        try:
            return json.loads((play.data / "settings.json").read_text()).get("show_ping") is False
        except (OSError, ValueError):
            return False
    wait_for(saved, 10, "settings.json does not hold show_ping false")


def road_row(picture):
    """The middle row of the island's dirt road left of the player, which
    moves a tile down the view when the player steps north."""
    rows = picture.rows_with(layout.ROAD_SCAN, layout.DIRT, 12, at_least=60)
    return statistics.median(rows) if rows else None


def shop_open(picture):
    water = picture.count_near(layout.SHOP_FIRST_ICON, layout.WATER_BLUE, 30)
    if water < 20 or layout.is_grass(picture.mean(layout.SHOP_COVERS)):
        return f"no trade dialog lists a flask of water ({water} pixels of its water)"
    return None


def trade_with_merchant(play):
    """The bag in the backpack opens with its coins; "hi" in Local opens the
    merchant's trade; a flask of water is chosen and bought: the ShopBuy frame
    goes out, the bag's coins shrink and the backpack, opened again from the
    bag, shows the flask first."""
    since = play.server.transcript.mark()
    play.hands.click(*layout.BAG_IN_BACKPACK, button=3)
    play.wait_frame(r"UseItem \{ position: Position \{ x: 65535, y: 1, z: 2 \}", 10,
                    "the transcript holds no use of the bag in the backpack", since)
    slot = layout.DOCK_FIRST_SLOT
    coins = play.photo("bag_open", lambda p: None if p.share_near(slot, layout.GOLD, 30) > 0.08
                       else "the bag's window shows no coins first").share_near(slot, layout.GOLD, 30)

    play.hands.key("Return")
    play.photo("greeting", lambda p: None if p.count_near(
        layout.CHAT_CARET, layout.WHITE, 40) >= 10 else "the chat field shows no caret after Enter")
    play.hands.type("hi")
    play.photo("greeting_typed", typed_up_to(layout.HI_END))
    play.hands.key("Return")
    play.wait_frame(r'Say \{ message: "hi", target: Local \}', 10,
                    "the transcript holds no greeting", since)
    play.photo("trade_open", shop_open)
    play.hands.click(*layout.SHOP_FIRST_ROW)
    play.photo("ware_chosen", lambda p: shop_open(p) or (None if p.share_near(
        layout.SHOP_FIRST_ROW_TEXT, layout.SELECTION_BLUE, 12) > 0.5
        else "the flask of water's row is not selected"))
    play.hands.click(*layout.SHOP_OK)
    play.wait_frame(r"ShopBuy \{ item_id: 150, subtype: 1, amount: 1 \}", 10,
                    "the transcript holds no purchase of a flask of water", since)
    play.photo("paid", lambda p: None if p.share_near(slot, layout.GOLD, 30) < coins * 0.6
               else f"the bag's coins did not shrink ({p.share_near(slot, layout.GOLD, 30):.0%} "
                    f"of the slot gold, {coins:.0%} before)")

    play.hands.click(*layout.CONTAINER_PARENT)
    play.wait_frame(r"OpenParentContainer \{ container_id: 2 \}", 10,
                    "the transcript holds no return to the backpack", since)
    play.photo("bought", lambda p: None if p.count_near(slot, layout.WATER_BLUE, 30) >= 15
               else "the backpack's first slot shows no flask of water")


def attack_the_wolf_north(play, tries, failure):
    """Secondary-clicks the tile north of the player until the client sends
    the attack on wolf 101: the wolf may still be on its way there."""
    fight = play.server.transcript.mark()
    for _ in range(tries):
        play.hands.click(*layout.tile_centre(0, -1), button=3)
        try:
            play.wait_frame(r"SetTarget \{ agent_id: Some\(101\)", 2, "", fight)
            return
        except Failed:
            pass
    raise Failed(failure)


def fight_a_wolf(play):
    """The player walks off west (the trade closes) and north onto the first
    wolf's round, where it comes to stand north of him; a secondary click
    on it attacks it: the SetTarget frame goes out, damage numbers rise
    over it and its name and bar leave full health; it dies and leaves gold."""
    since = play.server.transcript.mark()
    play.hands.key("Left")
    play.wait_frame(r"MovePlayer \{ direction: West \}", 10, "the transcript holds no West step", since)
    play.photo("trade_closed", lambda p: None if layout.is_grass(p.mean(layout.SHOP_COVERS))
               else "the trade dialog is still open after walking away")

    # The wolf may stand on the tile north for a moment: the step is tried
    # again until the road moves a tile down the view.
    road = road_row(play.camera.take(f"run{play.run}_before_north"))
    if road is None:
        raise Failed("the road is not in view")
    for _ in range(8):
        play.hands.key("Up")
        try:
            play.photo("stepped_north", lambda p: None if (r := road_row(p)) and abs(
                r - road - layout.TILE) <= 4 else f"the road is at row {r}, not {road + layout.TILE}",
                seconds=3)
            break
        except Failed:
            pass
    else:
        raise Failed("the player never stood north of where he was")

    # On the wolf's round it comes to the tile north of him within one round.
    attack_the_wolf_north(play, 12, "no attack on the wolf went out after clicking north of the player")

    play.photo("damage_number", lambda p: None if p.count_near(
        layout.above_tile(0, -1), layout.DAMAGE_RED, 25) >= 10
        else "no damage number rises over the wolf", seconds=20)

    def hurt(picture):
        region = layout.name_and_bar(0, -1)
        full = picture.count_near(region, layout.FULL_HEALTH_GREEN, 20)
        bands = sum(picture.count_near(region, c, 20) for c in layout.HURT_BANDS)
        if full > 0 or bands < 5:
            return f"the wolf's name and bar still show full health ({full} green, {bands} hurt)"
        return None

    play.photo("wolf_hurt", hurt)
    play.server.log.wait(r"killed wolf 101", 60, "the wolf did not die")
    play.photo("wolf_dead", lambda p: None if p.share_near(
        layout.tile_region(0, -1), layout.GOLD, 30) > 0.03 else "no gold lies where the wolf died")


# The hit burst of the demo set, drawn over a tile for a moment after a blow
# or a bite; its red is darker than the damage numbers'.
BURST_RED = (220, 40, 30)
# The dock below the windows docked there so far, where a new container
# window goes.
RIGHT_DOCK = (1102, 345, 176, 370)


def burst_on(picture, dx, dy):
    """The burst's pixels in the lower middle of the tile `dx`, `dy` from the
    player: it is centred on the tile, while the numbers rise from above its
    middle and the names and bars stand higher still."""
    x, y = layout.tile_centre(dx, dy)
    return picture.count_near((x - 16, y + 1, 32, 16), BURST_RED, 15)


def client_received(play, pattern, since):
    return play.client.log.find(rf"receiveing msg: {pattern}", since)


def player_tile(play):
    """Where the client last heard the player stands, from its log."""
    steps = client_received(play, r"PlayerWalkAck \{ position: Tile\((\d+), (\d+), (\d+)\)", 0)
    if not steps:
        raise Failed("the client's log holds no step of the player")
    match = re.search(r"PlayerWalkAck \{ position: Tile\((\d+), (\d+), (\d+)\)", steps[-1])
    return tuple(int(v) for v in match.groups())


def walk_to(play, target, what):
    """Clicks the tile `target` (x, y on the player's floor) until the client
    hears that the player stands there; a walk that a creature in the way
    cut short is clicked again from where it ended."""
    for _ in range(4):
        x, y, _ = player_tile(play)
        if (x, y) == target:
            return
        mark = play.client.log.mark()
        play.hands.click(*layout.tile_centre(target[0] - x, target[1] - y))
        try:
            play.client.log.wait(rf"receiveing msg: PlayerWalkAck \{{ position: Tile\({target[0]}, "
                                 rf"{target[1]}, 7\)", 30, "", since=mark)
            return
        except Failed:
            pass
    raise Failed(f"the player never reached {what} at {target}")


def burst_on_a_blow(play):
    """The wolf comes back on its round and is attacked again: the client
    takes the hit bursts of the blows and bites from the server with the
    tile each shows on, and draws them on the wolf and on the player."""
    since = play.client.log.mark()
    play.client.log.wait(r"receiveing msg: SpawnAgent \{ agent_id: AgentId\(101\)", 90,
                         "the wolf did not come back after its death", since=since)
    attack_the_wolf_north(play, 30,
                          "no attack on the returned wolf went out after clicking north of the player")
    # Shown on the tile itself, one offset of nothing: the client has something to draw.
    play.client.log.wait(r"receiveing msg: ShowEffect \{ effect_id: EffectId\(1\), .*"
                         r"delta: \[\(0, 0\)\] \}", 30,
                         "the client took no hit burst with its tile from the server", since=since)
    kills = len(play.server.log.find(r"killed wolf 101"))

    def burst_shown(picture):
        on_wolf, on_player = burst_on(picture, 0, -1), burst_on(picture, 0, 0)
        if max(on_wolf, on_player) < 8:
            if len(play.server.log.find(r"killed wolf 101")) > kills:
                raise Failed("the wolf died and no burst was drawn on it or on the player")
            return (f"no hit burst is drawn on the wolf or on the player ({on_wolf} and "
                    f"{on_player} pixels of its red)")
        return None

    # Each burst lasts a moment, and a blow or a bite lands every beat of
    # the fight: the photographs go on until one shows it or the fight ends.
    play.photo("burst", burst_shown, seconds=90)
    play.server.log.wait(r"killed wolf 101", 90, "the returned wolf did not die", count=kills + 1)


def open_the_chest(play):
    """The player walks into the house by clicks, next to the chest; a
    secondary click on the chest opens it: the UseItem frame goes out and a
    new container window in the dock shows its gold; a step away closes it:
    the client tells the server and the window is gone."""
    gold_before = play.camera.take(f"run{play.run}_before_chest").count_near(RIGHT_DOCK, layout.GOLD, 30)
    walk_to(play, (106, 100), "the tile before the house's door")
    walk_to(play, (109, 97), "the tile beside the chest")
    since = play.server.transcript.mark()
    play.hands.click(*layout.tile_centre(-1, -1), button=3)
    play.wait_frame(r"UseItem \{ position: Position \{ x: 108, y: 96, z: 7 \}, item_id: 161", 10,
                    "the transcript holds no use of the chest", since)

    def chest_open(picture):
        gold = picture.count_near(RIGHT_DOCK, layout.GOLD, 30)
        if gold < gold_before + 150:
            return f"no new window in the dock shows the chest's gold ({gold} pixels, {gold_before} before)"
        return None

    play.photo("chest_open", chest_open)
    play.hands.key("Down")
    play.wait_frame(r"CloseContainer \{ container_id: 3 \}", 20,
                    "the client did not close the chest after the step away", since)

    def chest_closed(picture):
        gold = picture.count_near(RIGHT_DOCK, layout.GOLD, 30)
        if gold > gold_before + 50:
            return f"the chest's window is still in the dock ({gold} pixels of gold, {gold_before} before)"
        return None

    play.photo("chest_closed", chest_closed)


def log_out(play):
    """The Logout button ends the game: the Logout frame goes out and the
    character list is back."""
    since = play.server.transcript.mark()
    play.hands.click(*layout.LOGOUT_BUTTON)
    play.wait_frame("Logout$", 10, "the transcript holds no Logout frame", since)
    play.client.log.wait("session ended: Logout", 20, "the client did not end its game session")
    play.photo("logged_out", character_list_shown)


def close_window(play):
    """The window is closed; the client ends normally."""
    play.close_window()


# ---- the second run, with the same HOME


def start_again(play):
    """A new client with the same HOME reaches the login screen."""
    play.start_client()
    play.photo("login_screen", login_form_shown)


def enter_game_again(play):
    """Signing in and playing the same character enters the game again."""
    play.sign_in()
    since = play.play_first_character()
    play.wait_frame("Ping$", 30, "the client sent no pings: it never entered the game", since)
    play.photo("in_game", play.in_game)


def find_what_was_left(play):
    """The slot holds the spell with its key and the ping readout stays off;
    the key still casts the spell."""
    play.photo("as_left", lambda p: slot_holds_mend_wounds(p) or slot_labelled(p) or (
        "the ping readout is shown again" if ping_shown(p) else None))
    since = play.server.transcript.mark()
    play.hands.focus()
    play.hands.key(HOTKEY)
    play.wait_frame(r"CastSpell \{ spell_id: 1, target: Agent\(", 10,
                    "the transcript holds no cast after the key in the second run", since)


STAGES = [start, sign_in, enter_game, resize, walk_with_keys, walk_by_click, say_in_local,
          open_backpack, move_item, assign_spell, bind_hotkey, cast_by_hotkey, change_option,
          trade_with_merchant, fight_a_wolf, burst_on_a_blow, open_the_chest, log_out, close_window,
          start_again, enter_game_again, find_what_was_left, close_window]


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    if not os.environ.get("DISPLAY"):
        sys.exit("e2e: FAILED: no X display; run under xvfb-run")
    play = Play(*sys.argv[1:])
    failed = True
    try:
        for stage in STAGES:
            print(f"e2e: {stage.__name__}: {' '.join(stage.__doc__.split())}", flush=True)
            try:
                stage(play)
            except Failed as failure:
                fail(play, stage, str(failure))
                return 1
            except Exception:
                fail(play, stage, traceback.format_exc())
                return 1
        failed = False
        print("e2e: passed")
        return 0
    finally:
        play.cleanup(failed)


def fail(play, stage, message):
    if (play.client and not play.client.alive() and stage is not close_window
            and "the client ended" not in message):
        message += f" (the client had ended with status {play.client.process.returncode})"
    print(f"e2e: FAILED in stage {stage.__name__} (run {play.run}): {message}", file=sys.stderr,
          flush=True)
    if play.client and play.client.alive() and play.camera:
        try:
            play.camera.take(f"failed-{stage.__name__}")
        except Failed:
            pass


if __name__ == "__main__":
    sys.exit(main())
