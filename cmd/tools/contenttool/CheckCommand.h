// contenttool check: validates the config tables of a content tree against each other.
#pragma once

namespace contenttool {

// args: [--archive FILE | --content DIR]. Prints the findings of the table check one per line on
// stdout; loader problems and the spawn timeline findings go to stderr through the engine log.
// Exit 0 when clean, 1 when there is any finding or logged error, 2 on a usage error.
int CheckCommand(int argc, char** argv);

}  // namespace contenttool
