// Enumerations shared across the system: the client's shell and pages, and both ends of the build exchange.
#pragma once

// The type of the logged-on user; 0 while nobody is logged on.
enum e_user_type
{
    user_none = 0,
    user_candidate = 1,
    user_tutor = 2,
    user_learning_manager = 3,
    user_database_manager = 4,
    user_super_user = 5
};

// Commands of local messages, the same numbers in the client and the build program.
enum class e_editor_comms
{
    none = 0,
    editor_starting = 1,
    no_server_connection = 2,
    shut_down = 3,
    build_ready = 4,
    close_down = 5,
    start = 6,
    build_failed = 7,
    build_progress = 8,
    build_finished = 9,
    // Running client to new client: the running one belongs to another user or data folder.
    other_editor = 10
};
