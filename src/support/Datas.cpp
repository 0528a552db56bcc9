#include "support/Datas.h"

namespace sped {

using namespace std::chrono;

year_month_day TData::Dia() const { return year_month_day{floor<days>(data_)}; }

TData& TData::AdicionarMeses(int n) {
    const sys_days dia = floor<days>(data_);
    const auto horario = data_ - dia;
    const year_month_day ymd{dia};
    const year_month destino = year_month{ymd.year(), ymd.month()} + months{n};
    const day ultimo = year_month_day_last{destino.year(), month_day_last{destino.month()}}.day();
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
    return DataHora{sys_days{ymd.year() / ymd.month() / last}} + days{1} - milliseconds{1};
}

}  // namespace sped
