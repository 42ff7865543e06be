/*
 * Defines the one engine record, starting from its members' default values.
 */
#include "engine_record.h"

EngineRecord engine;
