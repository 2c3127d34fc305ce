#pragma once
// SQLite's heap for the whole process: blocks in power-of-two sizes kept on free lists and handed
// out again, so that a save made in a steady frame takes nothing from the system heap once the
// lists hold what a save needs. (The system's SQLite is built without its own lookaside memory,
// and would otherwise allocate for every statement it runs.)
namespace engine {

// Installs the pool as SQLite's allocator; must run before SQLite is first used in the process,
// and does nothing after that (false then). Safe to call more than once.
bool UseSqliteMemoryPool();

}  // namespace engine
