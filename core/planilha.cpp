#include "core/planilha.h"

#include "core/dialogos.h"
#include "core/gravaarquivo.h"
#include "core/planilha_folha.h"
#include "core/relogio_empresa.h"
#include "platform/caminhos.h"
#include "platform/sistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The spreadsheet's own format codes for what the Portuguese Excel calls "#.##0,00" and "dd/mm/aaaa".
const QString FormatoMoeda = QStringLiteral(R"(_-* #,##0.00_-;-* #,##0.00_-;_-* "-"??_-;_-@_-)");
const QString FormatoMoeda4 = QStringLiteral(R"(_-* #,##0.0000_-;-* #,##0.0000_-;_-* "-"??_-;_-@_-)");
const QString FormatoTexto = QStringLiteral("@");
const QString FormatoData = QStringLiteral("dd/mm/yyyy");
const QString FormatoInteiro = QStringLiteral("0");
const QString FormatoPercentual = QStringLiteral("0.00%");

// How a cell text becomes a value.
enum class Leitura { Texto, Numero, Inteiro, Data, Formula };

// What a type code does: under Tipos (column format, and how AddRegistro(stl) reads the text) and
// under a row's own codes (the cell's format, and how the text is read).
struct RegraTipo {
    const char* codigo;
    const QString& formatoColuna;
    Leitura leituraColuna;
    const QString& formatoCelula;
    Leitura leituraCelula;
};

const RegraTipo RegrasTipos[] = {
    {"C", FormatoMoeda, Leitura::Numero, FormatoMoeda, Leitura::Numero},
    {"C4", FormatoTexto, Leitura::Texto, FormatoMoeda4, Leitura::Numero},
    {"P", FormatoPercentual, Leitura::Numero, FormatoTexto, Leitura::Texto},
    {"F_P", FormatoPercentual, Leitura::Formula, FormatoTexto, Leitura::Texto},
    {"D", FormatoData, Leitura::Data, FormatoData, Leitura::Data},
    {"I", FormatoInteiro, Leitura::Inteiro, FormatoInteiro, Leitura::Inteiro},
    // A quantity of goods sold by weight or length keeps its four decimals.
    {"Q", FormatoMoeda4, Leitura::Numero, FormatoMoeda4, Leitura::Numero},
    {"F_INT", FormatoInteiro, Leitura::Formula, FormatoInteiro, Leitura::Formula},
    {"F", FormatoMoeda, Leitura::Formula, FormatoMoeda, Leitura::Formula},
    {"F4", FormatoTexto, Leitura::Texto, FormatoMoeda4, Leitura::Formula},
};
const RegraTipo RegraTexto{"S", FormatoTexto, Leitura::Texto, FormatoTexto, Leitura::Texto};

const RegraTipo& Regra(const QStringList& tipos, int i) {
    if (i >= tipos.size()) return RegraTexto;
    for (const RegraTipo& r : RegrasTipos)
        if (tipos[i] == QLatin1String(r.codigo)) return r;
    return RegraTexto;
}

// The light blue of the header cells.
constexpr int CorCabecario = 0xFFCF9C;

// The system stores colours as 0x00BBGGRR; the file wants 0xRRGGBB.
int ParaRGB(int bgr) {
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

qint64 LeInteiro(const QString& texto) {
    static const QRegularExpression forma(QStringLiteral(R"(^[+-]?\d{1,18}$)"));
    const QString limpo = texto.trimmed();
    return forma.match(limpo).hasMatch() ? limpo.toLongLong() : 0;
}

// dd/mm/yyyy or dd/mm/yy, with an optional hh:mm[:ss]. Two-digit years fall within 50 years of today,
// as the regional settings read them.
bool LeData(const QString& texto, QDateTime& data) {
    static const QRegularExpression forma(
        QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4}|\d{2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?$)"));
    const auto achou = forma.match(texto.trimmed());
    if (!achou.hasMatch()) return false;
    int ano = achou.captured(3).toInt();
    if (achou.captured(3).size() == 2) {
        const int base = HojeEmpresa().year() - 50;
        ano += base / 100 * 100;
        if (ano < base) ano += 100;
    }
    const QDate dia(ano, achou.captured(2).toInt(), achou.captured(1).toInt());
    const QTime hora(achou.captured(4).toInt(), achou.captured(5).toInt(), achou.captured(6).toInt());
    if (!dia.isValid() || !hora.isValid()) return false;
    data = QDateTime(dia, hora);
    return true;
}

void PoeValor(CelulaPlanilha& c, Leitura leitura, const QString& texto) {
    using V = CelulaPlanilha::Valor;
    c.texto.clear();
    c.numero = 0;
    switch (leitura) {
    case Leitura::Numero:
        c.tipo = V::Numero;
        if (!LeNumeroRegional(texto, c.numero)) c.numero = 0;
        return;
    case Leitura::Inteiro:
        c.tipo = V::Numero;
        c.numero = static_cast<double>(LeInteiro(texto));
        return;
    case Leitura::Data:
        // The spreadsheet's calendar starts in 1900; older dates stay as they were typed.
        if (!LeData(texto, c.data)) {
            c.tipo = V::Vazio;
        } else if (c.data.date().year() >= 1900) {
            c.tipo = V::Data;
        } else {
            c.tipo = V::Texto;
            c.texto = texto;
        }
        return;
    case Leitura::Formula:
        if (texto.startsWith('=')) {
            c.tipo = V::Formula;
            c.texto = texto;
            return;
        }
        // Not a formula: the program would have taken it as a plain value.
        bool numero;
        c.numero = texto.toDouble(&numero);
        c.tipo = numero ? V::Numero : texto.isEmpty() ? V::Vazio : V::Texto;
        if (!numero) c.texto = texto;
        return;
    case Leitura::Texto:
        c.tipo = texto.isEmpty() ? V::Vazio : V::Texto;
        c.texto = texto;
        return;
    }
}

QString DoisDigitos(int n) {
    return QString::number(n).rightJustified(2, '0');
}

// The first of base.xlsx, base_2.xlsx, base_3.xlsx ... that doesn't exist, claimed by creating it
// empty, so two workbooks made within the same second (or by two programs) never take one name.
QString ReservaNomeLivre(const QString& base) {
    ZeraCausaFalhaGravacao();
    QDir().mkpath(QFileInfo(base).absolutePath());
    for (int n = 1; n <= 9999; ++n) {
        const QString nome =
            base + (n == 1 ? QString() : QStringLiteral("_") + QString::number(n)) + QStringLiteral(".xlsx");
        if (const int reservado = ReservaNomeArquivo(nome); reservado != 0)
            return reservado > 0 ? nome : QString();
    }
    return {};
}

// A workbook is a zip file: whole only when it ends with the central directory's closing record (the
// library may miss a write the disk cut short).
bool ZipInteiro(const QString& arquivo) {
    // The name is the safe writer's /proc/self/fd link to its own exclusive temporary: followed, but never
    // waited on, and only a regular file is read.
    const int fd = ::open(QFile::encodeName(arquivo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat s {};
    char fim[4] = {};
    const bool inteiro = ::fstat(fd, &s) == 0 && S_ISREG(s.st_mode) && s.st_size >= 22 &&
                         ::pread(fd, fim, sizeof fim, s.st_size - 22) == 4 &&
                         std::memcmp(fim, "PK\x05\x06", 4) == 0;
    ::close(fd);
    return inteiro;
}

} // namespace

bool LeNumeroRegional(const QString& texto, double& valor) {
    // The look-ahead asks for a digit right after the sign (or after a leading comma).
    static const QRegularExpression forma(
        QStringLiteral(R"(^[+-]?(?=,?\d)(\d{1,3}(\.\d{3})+|\d*)(,\d*)?([eE][+-]?\d+)?$)"));
    const QString limpo = texto.trimmed();
    if (!forma.match(limpo).hasMatch()) return false;
    bool ok = false;
    const double lido = QString(limpo).remove('.').replace(',', '.').toDouble(&ok);
    if (!ok || !std::isfinite(lido)) return false;
    valor = lido;
    return true;
}

CelulaPlanilha& TPlanilha::Folha::Celula(int linha, int coluna) {
    auto [onde, nova] = celulas.try_emplace({linha, coluna});
    if (nova && FormatoDaColuna(coluna)) onde->second.formato = *FormatoDaColuna(coluna);
    return onde->second;
}

const QString* TPlanilha::Folha::FormatoDaColuna(int coluna) const {
    const auto formato = formatoColuna.find(coluna);
    return formato == formatoColuna.end() ? nullptr : &formato->second;
}

TPlanilha::TPlanilha(const QString& padraoLibre)
    : Excel_ou_Libre(padraoLibre == QLatin1String("S") ? 'L' : 'E'), Agora([] { return AgoraEmpresa(); }),
      folha_(std::make_unique<Folha>()) {}

TPlanilha::~TPlanilha() = default;

bool TPlanilha::Excel_ou_Calc_Instalado() const {
    return Excel_ou_Libre == 'E' || Excel_ou_Libre == 'L';
}

void TPlanilha::AddLinha() {
    ++linha;
}

void TPlanilha::AddLinha(const QString& texto) {
    ++linha;
    strNumLinhas << linha;
    strLinhas << texto;
}

void TPlanilha::AddLinhas(const QStringList& texto) {
    for (const QString& t : texto)
        AddLinha(t);
}

void TPlanilha::Cabecario(const QStringList& stl) {
    if (stl.isEmpty()) return;
    ++linha;
    linhaCabecario = linha;
    for (int i = 0; i < stl.size(); ++i) {
        CelulaPlanilha& c = folha_->Celula(linha - 1, i);
        PoeValor(c, Leitura::Texto, stl[i]);
        c.negrito = true;
        if (!stl[i].isEmpty()) {
            c.fundo = ParaRGB(CorCabecario);
            c.borda = true;
        }
    }
}

void TPlanilha::Tipos(const QStringList& stl) {
    strTipos = stl;
    // Rows already written keep their formats, so a total row with other codes doesn't spoil them.
    for (int i = 0; i < stl.size(); ++i)
        folha_->formatoColuna[i] = Regra(stl, i).formatoColuna;
}

void TPlanilha::AddRegistro(const QStringList& stl) {
    if (stl.isEmpty()) return;
    ++linha;
    for (int i = 0; i < stl.size(); ++i) {
        if (stl[i].isEmpty()) continue;
        CelulaPlanilha& c = folha_->Celula(linha - 1, i);
        if (folha_->FormatoDaColuna(i)) c.formato = *folha_->FormatoDaColuna(i);
        PoeValor(c, Regra(strTipos, i).leituraColuna, stl[i]);
    }
}

void TPlanilha::AddRegistro(const QStringList& stl, const QStringList& stlTiposLocal) {
    if (stl.isEmpty()) return;
    ++linha;
    for (int i = 0; i < stl.size(); ++i) {
        const RegraTipo& regra = Regra(stlTiposLocal, i);
        CelulaPlanilha& c = folha_->Celula(linha - 1, i);
        c.formato = regra.formatoCelula;
        PoeValor(c, regra.leituraCelula, stl[i]);
    }
}

void TPlanilha::insereSomatorio(QStringList& s, int inicio, int fim) {
    const QString coluna = nomeColuna(s.size());
    s << QStringLiteral("=SUM(%1%2:%1%3)").arg(coluna).arg(inicio).arg(fim);
}

void TPlanilha::insereContagem(QStringList& s, int inicio, int fim) {
    const QString coluna = nomeColuna(s.size());
    s << QStringLiteral("=COUNT(%1%2:%1%3)").arg(coluna).arg(inicio).arg(fim);
}

QString TPlanilha::nomeColuna(int n) {
    QString letras;
    for (int resto = n + 1; resto > 0; resto = (resto - 1) / 26)
        letras.prepend(QChar('A' + (resto - 1) % 26));
    return letras;
}

void TPlanilha::MarcaCelula(int linha, int coluna, int cor) {
    if (linha < 0 || coluna < 0) return;
    CelulaPlanilha& c = folha_->Celula(linha, coluna);
    c.fundo = ParaRGB(cor);
    c.borda = true;
}

void TPlanilha::Mesclar(int linha, int coluna, int QLinhas, int QColunas) {
    const int ultimaLinha = linha + QLinhas - 1;
    const int ultimaColuna = coluna + QColunas - 1;
    const BlocoMesclado bloco{std::min(linha, ultimaLinha) - 1, std::min(coluna, ultimaColuna) - 1,
                              std::max(linha, ultimaLinha) - 1, std::max(coluna, ultimaColuna) - 1};
    if (bloco.linha1 < 0 || bloco.coluna1 < 0) return;
    if (bloco.linha1 == bloco.linha2 && bloco.coluna1 == bloco.coluna2) return;
    // A block already merged stays as it is.
    for (const BlocoMesclado& b : folha_->mesclas)
        if (b.Cruza(bloco)) return;
    folha_->mesclas.push_back(bloco);
}

QString TPlanilha::Gerar(const QString& caminho, bool mostrar) {
    const auto larguras = folha_->LargurasAjustadas();
    for (int i = 0; i < strNumLinhas.size(); ++i)
        PoeValor(folha_->Celula(strNumLinhas[i] - 1, 0), Leitura::Texto, strLinhas[i]);

    QString arquivo;
    if (!caminho.isEmpty()) {
        arquivo = plataforma::MapeiaCaminho(caminho) + QStringLiteral(".xlsx");
        QDir().mkpath(QFileInfo(arquivo).absolutePath());
    } else {
        const QDateTime agora = Agora();
        const QDate d = agora.date();
        const QTime h = agora.time();
        arquivo = ReservaNomeLivre(plataforma::PastaTemp() + QStringLiteral("/planilha_") +
                                   QString::number(d.year()) + '_' + DoisDigitos(d.month()) + '_' +
                                   DoisDigitos(d.day()) + '_' + DoisDigitos(h.hour()) + '_' +
                                   DoisDigitos(h.minute()) + '_' + DoisDigitos(h.second()));
    }
    // Written aside and renamed when complete, so a failure never leaves a broken or missing workbook.
    if (arquivo.isEmpty() || !GravaArquivoPorCaminho(arquivo, [&](const QString& parcial) {
            return folha_->Grava(parcial, larguras) && ZipInteiro(parcial);
        })) {
        // Only the name reserved above goes (unlink never reaches through a link).
        if (caminho.isEmpty() && !arquivo.isEmpty()) ::unlink(QFile::encodeName(arquivo).constData());
        MostraMensagem(QStringLiteral("Erro ao gerar planilha.\r\r") + CausaFalhaGravacao());
        return {};
    }
    if (mostrar) MostraArquivoGravado(arquivo);
    return arquivo;
}

void TPlanilha::Mostrar() {
    Gerar(QString(), true);
}
