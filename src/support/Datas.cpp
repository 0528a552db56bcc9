/*
 * Each calculation splits the held time into its calendar day, found by flooring to whole days,
 * and the time of day left over. Results are rebuilt from year, month and day. AgoraLocal turns
 * the system clock into a naive local value through the C library.
 */
#include "support/Datas.h"

#include <ctime>

namespace sped {

using namespace std::chrono;

year_month_day TData::Dia() const { return year_month_day{floor<days>(data_)}; }

TData& TData::AdicionarMeses(int n) {
    const sys_days dia = floor<days>(data_);
    // The time of day, put back unchanged after the date moves.
    const auto horario = data_ - dia;
    const year_month_day ymd{dia};
    const year_month destino = year_month{ymd.year(), ymd.month()} + months{n};
    const day ultimo = year_month_day_last{destino.year(), month_day_last{destino.month()}}.day();
    // From 31 January 2024 plus one month: destino is February 2024, ultimo is 29, so novo is 29.
    const day novo = ymd.day() > ultimo ? ultimo : ymd.day();
    data_ = DataHora{sys_days{destino / novo}} + horario;
    return *this;
}

int TData::Ano() const { return static_cast<int>(Dia().year()); }

int TData::Mes() const { return static_cast<int>(static_cast<unsigned>(Dia().month())); }

int TData::DiasNoMes() const {
    const year_month_day ymd = Dia();
    return static_cast<int>(static_cast<unsigned>(year_month_day_last{ymd.year(), month_day_last{ymd.month()}}.day()));
}

DataHora TData::PrimeiroDia() const {
    const year_month_day ymd = Dia();
    return DataHora{sys_days{ymd.year() / ymd.month() / 1}};
}

DataHora TData::UltimoDia() const {
    const year_month_day ymd = Dia();
    // The next day's first instant minus 1 ms, so February 2024 gives 29 February 23:59:59.999.
    return DataHora{sys_days{ymd.year() / ymd.month() / last}} + days{1} - milliseconds{1};
}

DataHora AgoraLocal() {
    const auto agora = system_clock::now();
    const std::time_t t = system_clock::to_time_t(agora);
    std::tm local{};
    localtime_r(&t, &local);
    const auto ms = duration_cast<milliseconds>(agora.time_since_epoch()).count() % 1000;
    return FazerDataHora(
        FazerDia(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday)),
        local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms));
}

}  // namespace sped
