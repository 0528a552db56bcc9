#include "EntradasTeste.h"
