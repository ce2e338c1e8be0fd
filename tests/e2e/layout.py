"""Where things are drawn in a 1280 x 720 window, and in which colours: the
places the play session clicks and the regions it reads back. The places
follow the HUD's fixed layout (side panels 180 px each, the game view kept
at 15 : 11 tiles between the top bar and the action bar); the colours come
from the client's own constants and the demo asset set."""

WINDOW = (1280, 720)

# The game view spans x 338..942, y 55..497: 15 x 11 tiles of 40 px.
GAME_VIEW = (338, 55, 604, 442)
TILE = 40
# The middle of the game view, around the player.
GAME_VIEW_MIDDLE = (420, 120, 440, 300)
# The player stands on the middle tile of the view, 7 tiles from its left
# and 5 from its top.
PLAYER_TILE = (338 + 7 * 40 + 20, 55 + 5 * 40 + 20)


def tile_centre(dx, dy):
    """The centre of the tile `dx` tiles east and `dy` tiles south of the player."""
    return (PLAYER_TILE[0] + dx * TILE, PLAYER_TILE[1] + dy * TILE)


# At 800 x 500 the side panels keep 180 px each and the game view, kept at
# 15 : 11, is centred about (400, 166).
RESIZED_VIEW_MIDDLE = (350, 126, 100, 80)
# Grass of the resized view where the 1280 x 720 one has its left panel.
RESIZED_VIEW_WEST = (255, 120, 60, 50)
# The right and bottom parts of the 1280 x 720 window, left black until the
# client draws at that size.
BEYOND_RESIZED = (800, 0, 480, 720)
# Rows of the game view that cross the brick house north-east of the spawn,
# above the dirt road: where its west wall begins shows how far the world
# has scrolled under the player.
HOUSE_ROWS = (70, 95, 110, 140, 190)
HOUSE_SCAN = (560, 940)

# The island's grass, the house's bricks (shades of the sheet's tiles).
def is_grass(rgb):
    r, g, b = rgb
    return g > r + 15 and g > b + 40


def is_brick(rgb):
    r, g, b = rgb
    return r > 100 and r > 2 * g and r > 2 * b


# The ping readout at the top left of the left panel ("Ping: 52ms", white).
PING_READOUT = (185, 56, 100, 22)
WHITE = (255, 255, 255)

# The action bar: cells of 34 px at a pitch of 36 px from x 183, y 510.
def action_slot(index):
    """The (x, y, width, height) of action slot `index` (0 for the first)."""
    return (183 + 36 * index, 510, 34, 34)


def action_slot_centre(index):
    x, y, w, h = action_slot(index)
    return (x + w // 2, y + h // 2)


# The hotkey label sits in the top-right corner of its cell.
def action_slot_label(index):
    x, y, _, _ = action_slot(index)
    return (x + 17, y, 17, 11)


CELL_BACKGROUND = (50, 52, 53)
# The slot's context menu opens at the pointer: rows of 19 px from 12 px
# below it ("Assign Spell", "Assign Item", "Assign Hotkey", "Clear").
MENU_ROW_PITCH = 19
MENU_FIRST_ROW = 12
MENU_ASSIGN_SPELL = 0
MENU_ASSIGN_HOTKEY = 2
MENU_TEXT = (192, 192, 192)

# Modal dialogs are centred in the window, their height set by what they
# list; what is clicked in them is found from the spell's icon they show.
DIALOG_AREA = (440, 200, 400, 320)
# Spell icons 5 and 1 of the demo set (the healing and the attack spell):
# faces of (160, 50, 110) and (150, 50, 40), each with a lighter disc.
MEND_WOUNDS_DISC = (200, 62, 137)
EMBER_BOLT_DISC = (187, 62, 50)


def spell_row(disc):
    """Given the bounds of a spell's icon disc in the spell dialog: a point
    on its row, and the region right of its text where the selection shows."""
    left, top, right, bottom = disc
    middle = (top + bottom) // 2
    return (right + 100, middle), (right + 130, middle - 10, 90, 20)


def use_on_yourself(disc):
    """Given the bounds of the spell's icon disc in the target dialog: a point
    on its first choice, "Use on yourself", and that choice's indicator box."""
    left, top, right, bottom = disc
    return (right + 60, top - 2), (right + 21, top - 6, 8, 8)


# The hotkey dialog (400 px wide) shows the key in a wide well at the top.
HOTKEY_FIELD = (460, 324, 360, 14)
# "None" spans 30 px in it, a key name such as "F1" less than 20.
HOTKEY_NAME_SHORT = 20

# The chat field's caret, at the start of an empty field while it has the keyboard.
CHAT_CARET = (187, 692, 4, 20)
# The chat field's line, and where the session's typed lines end in it.
CHAT_INPUT = (186, 692, 910, 20)
LINE_END = 703
HI_END = 199

# The chat panel's message list, and the Local tab's yellow.
CHAT_MESSAGES = (186, 578, 898, 108)
LOCAL_YELLOW = (240, 240, 0)

# The equipment window's backpack slot (top of its right column).
BACKPACK_SLOT = (1229, 185)
# The right-hand dock, below the equipment window and its buttons: the first
# container window opened docks at its top, its first slot at x 1108, y 364.
DOCK_TOP = (1102, 345, 176, 70)
DOCK_FIRST_SLOT = (1108, 364, 32, 32)
# The gold coins of the demo set.
GOLD = (220, 180, 60)

# The container window's button that opens the holder of what it shows.
CONTAINER_PARENT = (1246, 352)
# After the coins went onto the ground the backpack window shows a flask,
# the arrows, then the bag.
BAG_IN_BACKPACK = (1205, 380)

# The merchant's trade dialog over the game view: its first ware (a flask of
# water), the row's text where the selection shows, its Ok button, and a
# part of the view it covers while open.
SHOP_FIRST_ROW = (640, 153)
SHOP_FIRST_ROW_TEXT = (600, 142, 100, 22)
SHOP_FIRST_ICON = (570, 140, 20, 30)
SHOP_OK = (700, 337)
SHOP_COVERS = (560, 240, 150, 60)
# The water of a flask, and the dirt of the island's road.
WATER_BLUE = (40, 90, 220)
DIRT = (128, 94, 59)
# Where the road is looked for: left of the player, across the view.
ROAD_SCAN = (345, 60, 185, 430)

# The numbers the server sends for damage, the target square, and the health
# bands of a creature's name and bar below full health.
DAMAGE_RED = (255, 40, 40)
FULL_HEALTH_GREEN = (0, 188, 0)
HURT_BANDS = ((154, 205, 50), (250, 235, 0), (255, 128, 0), (255, 0, 0))


def above_tile(dx, dy):
    """The region over the tile `dx`, `dy` from the player where a creature's
    hit-point numbers rise through its name and bar, clear of the numbers of
    the tile below it."""
    x, y = tile_centre(dx, dy)
    return (x - 20, y - 59, 40, 40)


def name_and_bar(dx, dy):
    """The region of the name and health bar of a creature on the tile `dx`, `dy`."""
    x, y = tile_centre(dx, dy)
    return (x - 25, y - 40, 50, 25)


def tile_region(dx, dy):
    x, y = tile_centre(dx, dy)
    return (x - TILE // 2, y - TILE // 2, TILE, TILE)


# The buttons under the equipment window.
OPTIONS_BUTTON = (1138, 328)
LOGOUT_BUTTON = (1234, 328)
# The options window's first page: the "Show ping" row and its tick box.
SHOW_PING_ROW = (545, 323)
SHOW_PING_TICK = (498, 320, 7, 7)
TICK_GREY = (192, 192, 192)

# The title screen's night sky, left of the dialogs, above the hills.
TITLE_SKY = (0, 150, 400, 150)


def is_night_sky(rgb):
    r, g, b = rgb
    return b > 55 and b > r + 20 and b > g + 30


# The character list: its first row, selected, on the selection blue.
CHARACTER_FIRST_ROW = (520, 338, 240, 12)
SELECTION_BLUE = (64, 82, 115)
# The e-mail field of the sign-in form, a dark well.
EMAIL_FIELD = (507, 322, 266, 20)
# Where the demo account's address ends in it (its caret stands a few pixels on).
EMAIL_END = 648
PASSWORD_FIELD = (507, 370, 266, 20)
FIELD_WELL = (25, 26, 27)
