#pragma once

#include <chrono>

namespace sped {

// A calendar date and time of day as the ERP stores them: a naive local value,
// no time zone. Dates alone are std::chrono::sys_days, which converts to it.
using DataHora = std::chrono::sys_time<std::chrono::milliseconds>;
using Dia = std::chrono::sys_days;

inline Dia FazerDia(int ano, unsigned mes, unsigned dia) {
    return std::chrono::sys_days{std::chrono::year{ano} / std::chrono::month{mes} / std::chrono::day{dia}};
}

inline DataHora FazerDataHora(Dia d, int hora = 0, int minuto = 0, int segundo = 0, int ms = 0) {
    using namespace std::chrono;
    return DataHora{d} + hours{hora} + minutes{minuto} + seconds{segundo} + milliseconds{ms};
}

}  // namespace sped
