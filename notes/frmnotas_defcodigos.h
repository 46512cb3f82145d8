#pragma once
// The items of a received NF-e shown while its XML is imported into a new entered note, ten to a page,
// beside an entry for the company's own code of each. Only the first page is laid out; nothing is
// written or returned. The page's rows come from `LinhasPaginaCodigos`, which runs without the screen.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

// One screen row: the item number (three digits) and the supplier's code, description, quantity and
// unit value; all empty beyond the last item.
struct LinhaCodigoImportado {
    QString item, codigo, descricao, quantidade, valor;
};
// The four lists padded together with empty entries until the codes are a multiple of ten.
void CompletaPaginasCodigos(QStringList& codigos, QStringList& descricoes, QStringList& quantidades,
                            QStringList& valores);
// The ten rows of page `pagina` (from 1) of the padded lists holding `itens` items.
std::vector<LinhaCodigoImportado> LinhasPaginaCodigos(const QStringList& codigos,
                                                      const QStringList& descricoes,
                                                      const QStringList& quantidades,
                                                      const QStringList& valores, int pagina, int itens);
// The import asks the own codes of an issuer whose CNPJ root is not the company's.
bool PedeCodigosDoEmitente(const QString& cnpjEmitente, const QString& cnpjEmpresa);

class TfrmNotas_DefCodigos : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNotas_DefCodigos(QWidget* pai = nullptr);

    QStringList strCodigosL;
    QStringList strDescricoesL;
    QStringList strQuantidadesL;
    QStringList strValoresL;
    int paginas = 0;
    int paginaAtual = 0;

    // Lays out the first page of the lists the opener filled.
    void FormActivate();

    std::array<QLabel*, 10> labI, labC, labD, labQ, labV;
    std::array<QLineEdit*, 10> edtC;
    std::array<QPushButton*, 10> BitBtn;
    QPushButton* cmdOk;
    QPushButton* cmdC;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    bool ativado_ = false;
};

// Opens the dialog through the form opener with the imported items, and waits until it is closed. The
// own codes typed from the first item on, up to the first left empty, when confirmed; else none.
QStringList MostraCodigosItensImportados(const QStringList& codigos, const QStringList& descricoes,
                                         const QStringList& quantidades, const QStringList& valores);
