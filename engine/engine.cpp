// Anchor of the engine library: keeps the archive non-empty whatever subset
// of the engine a build holds.
namespace engine {
int engine_library_anchor = 0;
}
