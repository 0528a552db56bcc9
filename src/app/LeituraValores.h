#pragma once
// The column readers live beside the database layer now (db/LeituraValores.h);
// this header keeps older includes working.
#include "db/LeituraValores.h"
