/*
 * Wraps one SDL window with its OpenGL context and turns SDL events into engine input events.
 * Three units of length meet here: SDL's window coordinates, drawable (physical) pixels and
 * logical pixels. `Impl` caches the sizes and the scale, refreshes them while `poll_events`
 * translates events, and the getters answer from that cache. Creation runs from video system to
 * window, context, metrics and swap interval, each step needing the ones before it. Presenting
 * swaps the buffers and then, if a pacer is set, sleeps until the frame's deadline.
 */
#include <engine/window/window.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>

#include <SDL.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <engine/log.hpp>

#include <engine/window/frame_pacer.hpp>
#include <engine/window/scancodes.hpp>

namespace engine {
namespace {

constexpr const char* kLog = "engine::window";

// The program's logger for this module path: its outputs, level and flushing.
std::shared_ptr<spdlog::logger> log() { return logger(kLog); }

// Must run right after the SDL call that failed: SDL keeps one error text per thread, and a later
// call may replace it.
WindowError window_error(WindowErrorKind kind) {
  const char* reason = SDL_GetError();
  switch (kind) {
    case WindowErrorKind::VideoInit:
      return {kind, fmt::format("cannot start the video system: {}", reason)};
    case WindowErrorKind::CreateWindow:
      return {kind, fmt::format("cannot create the window: {}", reason)};
    case WindowErrorKind::CreateContext:
      return {kind, fmt::format("cannot create an OpenGL 4.3 core context: {}", reason)};
  }
  return {kind, reason};
}

// A value outside the cases gets the arrow. A new icon needs a case here and room in
// `Impl::cursors`, which is indexed by the icon's number.
SDL_SystemCursor sdl_cursor(SystemCursor icon) {
  switch (icon) {
    case SystemCursor::Default: return SDL_SYSTEM_CURSOR_ARROW;
    case SystemCursor::Text: return SDL_SYSTEM_CURSOR_IBEAM;
    case SystemCursor::Wait: return SDL_SYSTEM_CURSOR_WAIT;
    case SystemCursor::Progress: return SDL_SYSTEM_CURSOR_WAITARROW;
    case SystemCursor::Crosshair: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case SystemCursor::Pointer: return SDL_SYSTEM_CURSOR_HAND;
    case SystemCursor::Move: return SDL_SYSTEM_CURSOR_SIZEALL;
    case SystemCursor::NotAllowed: return SDL_SYSTEM_CURSOR_NO;
    case SystemCursor::RowResize: return SDL_SYSTEM_CURSOR_SIZENS;
    case SystemCursor::ColResize: return SDL_SYSTEM_CURSOR_SIZEWE;
    case SystemCursor::NwseResize: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case SystemCursor::NeswResize: return SDL_SYSTEM_CURSOR_SIZENESW;
  }
  return SDL_SYSTEM_CURSOR_ARROW;
}

// Buttons beyond these five give nothing, and `translate` then drops the event.
std::optional<MouseButton> mouse_button(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    case SDL_BUTTON_X1: return MouseButton::Back;
    case SDL_BUTTON_X2: return MouseButton::Forward;
    default: return std::nullopt;
  }
}

}  // namespace

// Owns the SDL handles. It is created only once the video system has started, because its
// destructor always shuts that system down again.
struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::optional<double> scale_override;
  // Smallest size in logical pixels; 0 leaves that side without a limit.
  std::uint32_t min_logical_w = 0, min_logical_h = 0;
  // Window coordinates are what SDL reports positions in; on high-density
  // displays they differ from drawable (physical) pixels by `backing`.
  int window_w = 0, window_h = 0;
  int drawable_w = 0, drawable_h = 0;
  // Physical pixels per logical pixel: the override if one is set, otherwise `backing()`. Used as
  // a divisor, so `refresh_metrics` keeps it positive and finite.
  double scale = 1.0;
  PresentMode present_mode = PresentMode::AutoVsync;
  // Set while vsync is wished for and the driver refuses every swap
  // interval: presenting then waits for the display's pace by the clock.
  std::optional<FramePacer> pacer;
  SystemCursor cursor_icon = SystemCursor::Default;
  // System cursors, created on first use and kept until the window goes; null where none was
  // created yet or creation failed.
  std::array<SDL_Cursor*, 12> cursors{};
  bool cursor_failure_logged = false;
  bool close_requested = false;
  bool focused = false;

  // Releases in reverse order of creation, the video system last. The null checks matter because
  // `create` can fail halfway and drop an `Impl` that has no window or context yet.
  ~Impl() {
    for (SDL_Cursor* c : cursors) {
      if (c) SDL_FreeCursor(c);
    }
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Drawable pixels per window coordinate: 1600 drawable pixels across a window 800 wide give 2.
  // It is 1 while the window width is still 0, which avoids dividing by zero.
  double backing() const { return window_w > 0 ? static_cast<double>(drawable_w) / window_w : 1.0; }

  // Re-reads sizes; returns true when the scale factor changed.
  bool refresh_metrics() {
    SDL_GetWindowSize(window, &window_w, &window_h);
    SDL_GL_GetDrawableSize(window, &drawable_w, &drawable_h);
    const double old = scale;
    scale = scale_override.value_or(backing());
    // Written as a negation so that NaN is caught along with zero and negative values; infinity
    // needs the second test.
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0;
    return scale != old;
  }

  // Logical size times `scale` gives physical pixels, and dividing by `backing()` gives window
  // coordinates. A minimum of 640 at scale 1.5 and backing 2 becomes 640 * 0.75 = 480.
  void apply_min_size() {
    // SDL refuses a minimum of 0; 1 x 1 means no limit.
    const double to_window = scale / backing();
    SDL_SetWindowMinimumSize(window,
                             std::max(1, static_cast<int>(std::lround(min_logical_w * to_window))),
                             std::max(1, static_cast<int>(std::lround(min_logical_h * to_window))));
  }

  // Goes through physical pixels: with backing 2 and scale 1.5, x = 100 is physical pixel 200 and
  // logical 133.3. Without an override the two factors normally cancel out.
  WindowPoint to_logical(int x, int y) const {
    const double k = backing() / scale;
    return {static_cast<float>(x * k), static_cast<float>(y * k)};
  }

  // Acts on the current GL context, so one must be current. The wished mode is stored whatever the
  // driver answers, and an earlier pacer is dropped first, so switching modes never leaves old
  // pacing running.
  void set_swap_interval(PresentMode mode) {
    present_mode = mode;
    pacer.reset();
    // Try the preferred interval first, then plain vsync, which every driver has.
    const int preferred = mode == PresentMode::AutoVsync ? -1 : 0;
    if (SDL_GL_SetSwapInterval(preferred) == 0) return;
    if (SDL_GL_SetSwapInterval(1) != 0) {
      log()->warn("window: the driver refuses every swap interval: {}", SDL_GetError());
      if (mode == PresentMode::AutoVsync) {
        // An unknown refresh rate arrives as 0, which the pacer replaces with its default rate.
        pacer.emplace(refresh_rate());
        log()->info("window: pacing frames to {} per second instead", pacer->rate());
      }
    } else if (mode == PresentMode::AutoNoVsync) {
      log()->info("window: presenting without vsync is refused; using vsync");
    }
  }

  // The refresh rate of the display the window is on; 0 when unknown.
  int refresh_rate() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    // SDL gives a negative index when it cannot tell the display, and may itself report a rate of
    // 0.
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate;
  }

  // Holds the frame just presented until its deadline when pacing.
  void pace() {
    if (!pacer) return;
    // A late frame gets the present time back as its deadline, so the sleep ends at once.
    std::this_thread::sleep_until(pacer->hold_until(FramePacer::Clock::now()));
  }

  void handle_window_event(const SDL_WindowEvent& e, std::vector<InputEvent>& out) {
    switch (e.event) {
      case SDL_WINDOWEVENT_ENTER: out.emplace_back(CursorEntered{}); break;
      case SDL_WINDOWEVENT_LEAVE: out.emplace_back(CursorLeft{}); break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
      case SDL_WINDOWEVENT_FOCUS_LOST:
        focused = e.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        out.emplace_back(WindowFocused{focused});
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_DISPLAY_CHANGED: {
        // The new display may refresh at another rate, and `set_rate` also starts a new grid of
        // deadlines.
        if (e.event == SDL_WINDOWEVENT_DISPLAY_CHANGED && pacer) pacer->set_rate(refresh_rate());
        // Kept before `refresh_metrics` overwrites them, for the comparison below.
        const int old_w = drawable_w, old_h = drawable_h;
        const bool scale_changed = refresh_metrics();
        if (scale_changed) {
          // SDL holds the minimum in window coordinates, so it must be converted again with the
          // new scale.
          apply_min_size();
          out.emplace_back(WindowScaleFactorChanged{scale});
        }
        // A new scale alone changes the logical size: 1600 pixels are 1600 wide at scale 1 but 800
        // at scale 2. The scale event goes out first, so readers know the scale before the size.
        if (scale_changed || old_w != drawable_w || old_h != drawable_h) {
          out.emplace_back(WindowResized{static_cast<float>(drawable_w / scale),
                                         static_cast<float>(drawable_h / scale)});
        }
        break;
      }
      case SDL_WINDOWEVENT_CLOSE: request_close(out); break;
      default: break;
    }
  }

  void request_close(std::vector<InputEvent>& out) {
    // Closing the last window also posts a quit; report the request once.
    if (close_requested) return;
    close_requested = true;
    out.emplace_back(WindowCloseRequested{});
  }

  void translate(const SDL_Event& e, std::vector<InputEvent>& out) {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Looked up by physical position, not by the letter the keyboard layout puts there; typed
        // characters come through SDL_TEXTINPUT. Keys without an engine code are dropped, and
        // auto-repeat passes as further presses with the repeat flag set.
        if (auto key = key_code_from_scancode(e.key.keysym.scancode)) {
          out.emplace_back(KeyboardInput{
              *key, e.type == SDL_KEYDOWN ? ButtonState::Pressed : ButtonState::Released,
              e.key.repeat != 0});
        }
        break;
      case SDL_TEXTINPUT:
        if (e.text.text[0] != '\0') out.emplace_back(TextInput{e.text.text});
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (auto b = mouse_button(e.button.button)) {
          out.emplace_back(MouseButtonInput{
              *b, e.type == SDL_MOUSEBUTTONDOWN ? ButtonState::Pressed : ButtonState::Released});
        }
        break;
      case SDL_MOUSEMOTION:
        out.emplace_back(CursorMoved{to_logical(e.motion.x, e.motion.y)});
        break;
      case SDL_MOUSEWHEEL: {
        // SDL reports whole and fractional notches; both count lines.
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        // SDL reverses the sign of both axes when the direction is flipped; multiplying by -1
        // turns it back, so -1.5 notches become 1.5.
        out.emplace_back(
            MouseWheel{MouseScrollUnit::Line, e.wheel.preciseX * flip, e.wheel.preciseY * flip});
        break;
      }
      case SDL_WINDOWEVENT: handle_window_event(e.window, out); break;
      case SDL_QUIT: request_close(out); break;
      default: break;
    }
  }
};

std::expected<Window, WindowError> Window::create(const WindowSettings& settings) {
  if (!settings.app_name.empty()) {
    // Read when the video system starts: the hint for the system's lists of
    // programs, the variable for the X11 window class. A name the user set in
    // the environment wins.
    SDL_SetHint(SDL_HINT_APP_NAME, settings.app_name.c_str());
    ::setenv("SDL_VIDEO_X11_WMCLASS", settings.app_name.c_str(), 0);
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return std::unexpected(window_error(WindowErrorKind::VideoInit));
  }
  auto impl = std::make_unique<Impl>();
  impl->scale_override = settings.scale_factor_override;
  impl->min_logical_w = settings.min_width;
  impl->min_logical_h = settings.min_height;

  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (!settings.visible) flags |= SDL_WINDOW_HIDDEN;
  // Window coordinates are logical on high-density displays; the override is
  // the best guess of that ratio before the window exists, and the size is
  // corrected below once the real ratio is known.
  const double guess = settings.scale_factor_override.value_or(1.0);
  // The settings give physical pixels: a width of 1600 with an override of 2 asks for 800 window
  // coordinates. The lower bound of 1 keeps a tiny or zero size from reaching SDL as 0.
  const int w = std::max(1, static_cast<int>(std::lround(settings.width / guess)));
  const int h = std::max(1, static_cast<int>(std::lround(settings.height / guess)));
  impl->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, w, h, flags);
  // The error text is composed before the return destroys `impl`, whose cleanup makes further SDL
  // calls.
  if (!impl->window) return std::unexpected(window_error(WindowErrorKind::CreateWindow));

  impl->context = SDL_GL_CreateContext(impl->window);
  if (!impl->context) return std::unexpected(window_error(WindowErrorKind::CreateContext));
  SDL_GL_MakeCurrent(impl->window, impl->context);

  impl->refresh_metrics();
  // Corrects the guess by the measured ratio. Asked for 1600 with no override on a display with
  // backing 2, the window first gets 3200 drawable pixels; 1600 / 2 = 800 window coordinates then
  // bring it to 1600.
  if (impl->drawable_w != static_cast<int>(settings.width) ||
      impl->drawable_h != static_cast<int>(settings.height)) {
    const double k = 1.0 / impl->backing();
    SDL_SetWindowSize(impl->window, static_cast<int>(std::lround(settings.width * k)),
                      static_cast<int>(std::lround(settings.height * k)));
    // Measured again, since the window system may not grant the exact size and the minimum below
    // depends on the real ratio.
    impl->refresh_metrics();
  }
  impl->apply_min_size();
  impl->set_swap_interval(settings.present_mode);
  // Only the starting value; focus events keep it up to date from here on.
  impl->focused = (SDL_GetWindowFlags(impl->window) & SDL_WINDOW_INPUT_FOCUS) != 0;
  log()->info("window: {}x{} physical pixels at scale {} on the {} video driver", impl->drawable_w,
              impl->drawable_h, impl->scale, SDL_GetCurrentVideoDriver());
  return Window(std::move(impl));
}

// The special members are defined here because `unique_ptr` needs the complete `Impl` to destroy
// it.
Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// A moved-from window holds no `Impl`; it may only be destroyed or assigned to, as the other
// methods dereference the pointer.
Window::Window(Window&&) noexcept = default;
Window& Window::operator=(Window&&) noexcept = default;
Window::~Window() = default;

// Besides filling the list, translating updates the cached sizes, scale, focus and close flag, so
// it must run regularly even if the caller ignores the events. SDL expects this on the thread that
// started the video system.
std::vector<InputEvent> Window::poll_events() {
  std::vector<InputEvent> out;
  SDL_Event e;
  while (SDL_PollEvent(&e)) impl_->translate(e, out);
  return out;
}

void Window::present() {
  SDL_GL_SwapWindow(impl_->window);
  impl_->pace();
}

std::uint32_t Window::physical_width() const {
  return static_cast<std::uint32_t>(impl_->drawable_w);
}
std::uint32_t Window::physical_height() const {
  return static_cast<std::uint32_t>(impl_->drawable_h);
}
float Window::logical_width() const { return static_cast<float>(impl_->drawable_w / impl_->scale); }
float Window::logical_height() const {
  return static_cast<float>(impl_->drawable_h / impl_->scale);
}
double Window::scale_factor() const { return impl_->scale; }

PresentMode Window::present_mode() const { return impl_->present_mode; }
void Window::set_present_mode(PresentMode mode) { impl_->set_swap_interval(mode); }

SystemCursor Window::cursor_icon() const { return impl_->cursor_icon; }

// The icon is recorded before the cursor is made, so the getter returns the wish even if SDL has
// no such cursor. The old cursor then stays, the failure is logged once per window, and a later
// call for that icon tries again.
void Window::set_cursor_icon(SystemCursor icon) {
  impl_->cursor_icon = icon;
  auto& slot = impl_->cursors[static_cast<std::size_t>(icon)];
  if (!slot) slot = SDL_CreateSystemCursor(sdl_cursor(icon));
  if (!slot) {
    if (!impl_->cursor_failure_logged) {
      impl_->cursor_failure_logged = true;
      log()->info("window: system cursors are not available: {}", SDL_GetError());
    }
    return;
  }
  SDL_SetCursor(slot);
}

std::string Window::clipboard_text() const {
  char* text = SDL_GetClipboardText();
  if (!text) return {};
  // SDL hands over an allocated buffer, so the text is copied before the buffer is freed with
  // SDL's own function.
  std::string out(text);
  SDL_free(text);
  return out;
}

std::expected<void, std::string> Window::set_clipboard_text(const std::string& text) {
  if (SDL_SetClipboardText(text.c_str()) != 0) {
    // Copied before logging, as the pointer refers to SDL's own error buffer, which later calls
    // may overwrite.
    std::string reason = SDL_GetError();
    log()->warn("window: cannot set the clipboard: {}", reason);
    return std::unexpected(std::move(reason));
  }
  return {};
}

bool Window::close_requested() const { return impl_->close_requested; }
bool Window::focused() const { return impl_->focused; }

// The view points at SDL's own string and owns nothing; it is empty when no video driver is
// running.
std::string_view Window::video_driver() const {
  const char* name = SDL_GetCurrentVideoDriver();
  return name ? std::string_view{name} : std::string_view{};
}

}  // namespace engine
