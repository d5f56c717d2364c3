// The search patterns FreeDOS's kernel lists otherwise than DOS
// (path_parity_test.cpp): the rows of its FREEDOS_QUIRKS table.
//
// A character that ends a name, behind a full field or a "*", ends the
// pattern there: FreeDOS lists what the pattern before it finds, where DOS
// finds nothing.
{"*.*|", false, "ends the name"}, {"X.123|", false, "ends the name"}, {"A*|", false, "ends the name"},
    {"*|.*", false, "ends the name"}, {"*.*\"", false, "ends the name"}, {"*.*,", false, "ends the name"},
    {"*.*;", false, "ends the name"}, {"*.*<", false, "ends the name"}, {"*.*=", false, "ends the name"},
    {"*.*>", false, "ends the name"}, {"*.*[", false, "ends the name"}, {"*.*]", false, "ends the name"},
    // Two slashes in front are folded into one (as DOSBox does); two
    // backslashes still start a network name that finds nothing.
    {"//*.*", false, "leading pair folded"},
