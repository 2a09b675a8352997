#pragma once

namespace juanzi {

class clsCurrentDb;

// Adds the demo bank (courses, questions of every type and difficulty, demo papers made of
// the first of its own questions) to a database, in one transaction.
void addDemoBank(clsCurrentDb& db);

} // namespace juanzi
