#include "taxrules/aliquotas_contribuicoes.h"

#include "taxrules/tabela_aliquotas.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <map>
#include <utility>

namespace {

// clang-format off
const LinhaTabelaAliquotas Linhas[] = {
    // PIS and COFINS end on 31/12/2026: the CBS replaces them (Emenda Constitucional 132/2023, art. 126, II,
    // b; Lei Complementar 214/2025), and this system doesn't compute it.
    {"BR", "pis-cumulativo", {}, 0.65, "Lei 9.715/1998, art. 8º, I"},
    {"BR", "pis-cumulativo", {2027, 1, 1}, -1, "Emenda Constitucional 132/2023, art. 126, II, b: PIS extinto a partir de 01/01/2027"},
    {"BR", "cofins-cumulativo", {}, 3, "Lei 9.718/1998, art. 8º, a partir de 01/02/1999"},
    {"BR", "cofins-cumulativo", {2027, 1, 1}, -1, "Emenda Constitucional 132/2023, art. 126, II, b: COFINS extinta a partir de 01/01/2027"},
    {"BR", "pis-nao-cumulativo", {}, 1.65, "Lei 10.637/2002, art. 2º, a partir de 01/12/2002"},
    {"BR", "pis-nao-cumulativo", {2027, 1, 1}, -1, "Emenda Constitucional 132/2023, art. 126, II, b: PIS extinto a partir de 01/01/2027"},
    {"BR", "cofins-nao-cumulativo", {}, 7.6, "Lei 10.833/2003, art. 2º, a partir de 01/02/2004"},
    {"BR", "cofins-nao-cumulativo", {2027, 1, 1}, -1, "Emenda Constitucional 132/2023, art. 126, II, b: COFINS extinta a partir de 01/01/2027"},
    {"BR", "pis-zona-franca", {}, 1, "Lei 10.637/2002, art. 2º, § 4º (Lei 11.196/2005): vendas de produção da Zona Franca de Manaus"},
    {"BR", "pis-zona-franca", {2027, 1, 1}, -1, "Emenda Constitucional 132/2023, art. 126, II, b: PIS extinto a partir de 01/01/2027"},
    {"BR", "cofins-zona-franca", {}, 4.6, "Lei 10.833/2003, art. 2º, § 5º (Lei 11.196/2005): vendas de produção da Zona Franca de Manaus"},
    {"BR", "cofins-zona-franca", {2027, 1, 1}, -1, "Emenda Constitucional 132/2023, art. 126, II, b: COFINS extinta a partir de 01/01/2027"},
    {"BR", "pis-importacao", {}, 1.65, "Lei 10.865/2004, art. 8º, I, a partir de 01/05/2004"},
    {"BR", "pis-importacao", {2015, 5, 1}, 2.1, "Medida Provisória 668/2015 e Lei 13.137/2015 (Lei 10.865/2004, art. 8º, I, a), a partir de 01/05/2015"},
    {"BR", "pis-importacao", {2027, 1, 1}, -1, "Emenda Constitucional 132/2023, art. 126, II, b (Constituição, art. 195, IV): PIS-Importação extinto a partir de 01/01/2027"},
    {"BR", "cofins-importacao", {}, 7.6, "Lei 10.865/2004, art. 8º, II, a partir de 01/05/2004"},
    {"BR", "cofins-importacao", {2015, 5, 1}, 9.65, "Medida Provisória 668/2015 e Lei 13.137/2015 (Lei 10.865/2004, art. 8º, I, b), a partir de 01/05/2015"},
    {"BR", "cofins-importacao", {2027, 1, 1}, -1, "Emenda Constitucional 132/2023, art. 126, II, b (Constituição, art. 195, IV): COFINS-Importação extinta a partir de 01/01/2027"},
    // The extra points on the goods of Lei 10.865/2004's art. 8, § 21 (Lei 12.546/2011's annex); they give
    // no credit. Each period as its act gave it: several years went without it.
    {"BR", "cofins-importacao-adicional", {}, -1, "Lei 10.865/2004, art. 8º: sem acréscimo antes da Medida Provisória 540/2011"},
    {"BR", "cofins-importacao-adicional", {2011, 12, 1}, 1.5, "Medida Provisória 540/2011 e Lei 12.546/2011, art. 21 (Lei 10.865/2004, art. 8º, § 21): um ponto e meio percentual, a partir de 01/12/2011"},
    {"BR", "cofins-importacao-adicional", {2012, 8, 1}, 1, "Medida Provisória 563/2012 e Lei 12.715/2012, art. 53 (Lei 10.865/2004, art. 8º, § 21): um ponto percentual, a partir de 01/08/2012 (Decreto 7.828/2012; Parecer Normativo RFB 2/2013); Leis 12.844/2013, 13.043/2014 e 13.161/2015"},
    {"BR", "cofins-importacao-adicional", {2017, 7, 1}, -1, "Medida Provisória 774/2017, art. 2º, I, e art. 3º: § 21 do art. 8º da Lei 10.865/2004 revogado a partir de 01/07/2017 (a Medida Provisória 794/2017 só o devolve em 09/08/2017)"},
    {"BR", "cofins-importacao-adicional", {2017, 8, 9}, 1, "Medida Provisória 794/2017, de 09/08/2017, revogou a Medida Provisória 774/2017: um ponto percentual de novo (Lei 10.865/2004, art. 8º, § 21; Lei 13.670/2018, até 31/12/2020)"},
    {"BR", "cofins-importacao-adicional", {2021, 1, 1}, -1, "Lei 13.670/2018 (Lei 10.865/2004, art. 8º, § 21): acréscimo até 31/12/2020; a prorrogação da Lei 14.020/2020 foi vetada e o veto mantido"},
    {"BR", "cofins-importacao-adicional", {2022, 4, 1}, 1, "Lei 14.288/2021 (Lei 10.865/2004, art. 8º, § 21): um ponto percentual de 01/04/2022 a 31/12/2023"},
    {"BR", "cofins-importacao-adicional", {2024, 1, 1}, -1, "Lei 14.288/2021 (Lei 10.865/2004, art. 8º, § 21): acréscimo até 31/12/2023; a Lei 14.784/2023 só o devolve a partir de 01/04/2024"},
    {"BR", "cofins-importacao-adicional", {2024, 4, 1}, 1, "Lei 14.784/2023, art. 3º (Lei 10.865/2004, art. 8º, § 21), a partir de 01/04/2024 (Medida Provisória 1.208/2024 revogou a revogação da Medida Provisória 1.202/2023)"},
    {"BR", "cofins-importacao-adicional", {2025, 1, 1}, 0.8, "Lei 14.973/2024 (Lei 10.865/2004, art. 8º, § 21-A, I), de 01/01/2025 a 31/12/2025"},
    {"BR", "cofins-importacao-adicional", {2026, 1, 1}, 0.6, "Lei 14.973/2024 (Lei 10.865/2004, art. 8º, § 21-A, II), de 01/01/2026 a 31/12/2026"},
    {"BR", "cofins-importacao-adicional", {2027, 1, 1}, -1, "Emenda Constitucional 132/2023, art. 126, II, b: a COFINS-Importação extinta a partir de 01/01/2027 leva o acréscimo (os 0,4 de 2027 da Lei 14.973/2024, § 21-A, III, não têm sobre o que incidir)"},
    // The credit rule of acquisitions, of goods and of freight alike: 1 when the ICMS charged on them is
    // left out of the PIS/COFINS credit base.
    {"BR", "icms-fora-base-credito", {}, 0, "Lei 10.637/2002 e Lei 10.833/2003, art. 3º: crédito sobre o valor da aquisição"},
    {"BR", "icms-fora-base-credito", {2023, 5, 1}, 1, "Medida Provisória 1.159/2023 e Lei 14.592/2023 (Leis 10.637/2002 e 10.833/2003, art. 3º, § 2º, III), a partir de 01/05/2023"},
    // What a paying source withholds of PIS and COFINS on a note it pays, by who it is (F600 field 02). A
    // private company withholds only on the services of art. 30; a cooperative's and the others' have no rate
    // of their own here.
    {"BR", "retencao-pis-01", {}, 0.65, "Lei 9.430/1996, art. 64; Instrução Normativa RFB 1.234/2012, art. 2º e Anexo I, código 6147 (mercadorias e bens em geral): 0,65 %"},
    {"BR", "retencao-pis-01", {2027, 1, 1}, -1, "Emenda Constitucional 132/2023, art. 126, II, b: PIS extinto a partir de 01/01/2027"},
    {"BR", "retencao-cofins-01", {}, 3, "Lei 9.430/1996, art. 64; Instrução Normativa RFB 1.234/2012, art. 2º e Anexo I, código 6147 (mercadorias e bens em geral): 3 %"},
    {"BR", "retencao-cofins-01", {2027, 1, 1}, -1, "Emenda Constitucional 132/2023, art. 126, II, b: COFINS extinta a partir de 01/01/2027"},
    {"BR", "retencao-pis-02", {}, 0.65, "Lei 10.833/2003, art. 34, I (na forma da Lei 9.430/1996, art. 64); Instrução Normativa RFB 1.234/2012, Anexo I, código 6147: 0,65 %"},
    {"BR", "retencao-pis-02", {2027, 1, 1}, -1, "Emenda Constitucional 132/2023, art. 126, II, b: PIS extinto a partir de 01/01/2027"},
    {"BR", "retencao-cofins-02", {}, 3, "Lei 10.833/2003, art. 34, I (na forma da Lei 9.430/1996, art. 64); Instrução Normativa RFB 1.234/2012, Anexo I, código 6147: 3 %"},
    {"BR", "retencao-cofins-02", {2027, 1, 1}, -1, "Emenda Constitucional 132/2023, art. 126, II, b: COFINS extinta a partir de 01/01/2027"},
    {"BR", "retencao-pis-03", {}, 0.65, "Lei 10.833/2003, art. 31: 0,65 % sobre os serviços do art. 30"},
    {"BR", "retencao-pis-03", {2027, 1, 1}, -1, "Emenda Constitucional 132/2023, art. 126, II, b: PIS extinto a partir de 01/01/2027"},
    {"BR", "retencao-cofins-03", {}, 3, "Lei 10.833/2003, art. 31: 3 % sobre os serviços do art. 30"},
    {"BR", "retencao-cofins-03", {2027, 1, 1}, -1, "Emenda Constitucional 132/2023, art. 126, II, b: COFINS extinta a partir de 01/01/2027"},
    {"BR", "retencao-pis-05", {}, 0.1, "Lei 10.485/2002, art. 3º, § 3º, I (Lei 11.196/2005): 0,1 % na venda de autopeças ao fabricante de máquinas e veículos"},
    {"BR", "retencao-pis-05", {2027, 1, 1}, -1, "Emenda Constitucional 132/2023, art. 126, II, b: PIS extinto a partir de 01/01/2027"},
    {"BR", "retencao-cofins-05", {}, 0.5, "Lei 10.485/2002, art. 3º, § 3º, II (Lei 11.196/2005): 0,5 % na venda de autopeças ao fabricante de máquinas e veículos"},
    {"BR", "retencao-cofins-05", {2027, 1, 1}, -1, "Emenda Constitucional 132/2023, art. 126, II, b: COFINS extinta a partir de 01/01/2027"},
    // 1 while the layout has block P, which every file then opens and closes, with data or without.
    {"BR", "efd-contribuicoes-bloco-p", {}, 0, "Instrução Normativa RFB 1.052/2010: o leiaute da EFD-Contribuições sem o bloco P"},
    {"BR", "efd-contribuicoes-bloco-p", {2012, 3, 1}, 1, "Instrução Normativa RFB 1.252/2012, art. 4º, IV: a contribuição previdenciária sobre a receita no bloco P a partir dos fatos geradores de 03/2012"},
    {"BR", "efd-contribuicoes-bloco-p", {2025, 1, 1}, 0, "Nota Técnica EFD-Contribuições 009/2024: P001 a P990 deixam de ser obrigatórios e nenhum registro do bloco P se escritura a partir dos fatos geradores de 01/01/2025"},
    // 1 for the months whose block P (the CPRB) this program writes in the EFD-Contribuições.
    {"BR", "cprb-bloco-p", {2013, 1, 1}, 1, "Instrução Normativa RFB 1.252/2012, art. 4º, IV e V: a CPRB escriturada no bloco P da EFD-Contribuições desde 03/2012 e 04/2012; este programa a apura a partir dos períodos de 01/2013"},
    {"BR", "cprb-bloco-p", {2025, 1, 1}, 0, "Nota Técnica EFD-Contribuições 009/2024: a CPRB dos fatos geradores a partir de 01/01/2025 não é mais escriturada na EFD-Contribuições (registro 0145 e bloco P), só na EFD-Reinf (R-2060)"},
    // 1 from the months whose 1300/1700 state a lucro real company's withholdings on cumulative revenue
    // under codes of their own (51 to 59).
    {"BR", "retencao-codigos-cumulativa-lucro-real", {}, 0, "Instrução Normativa RFB 1.252/2012 (Guia Prático da EFD-Contribuições, registros 1300/1700 campo 02): códigos 01 a 99"},
    {"BR", "retencao-codigos-cumulativa-lucro-real", {2014, 1, 1}, 1, "Instrução Normativa RFB 1.252/2012 (Guia Prático da EFD-Contribuições, registros 1300/1700 campo 02): códigos 51 a 59 das receitas cumulativas da pessoa jurídica do lucro real, a partir de 01/2014"},
    // 1 from the layout whose C500 carries the electronic document's key (field 15, CHV_DOCe).
    {"BR", "efd-contribuicoes-c500-chave", {}, 0, "Instrução Normativa RFB 1.252/2012 (Guia Prático da EFD-Contribuições): C500 até o campo 14"},
    {"BR", "efd-contribuicoes-c500-chave", {2020, 1, 1}, 1, "Instrução Normativa RFB 1.252/2012, leiaute 6 da EFD-Contribuições (Guia Prático, C500 campo 15 CHV_DOCe, obrigatório para os modelos 55 e 66), a partir de 01/01/2020"},
    // The CPRB of each activity code, then the share of it Lei 14.973/2024 leaves each year.
    {"BR", "cprb-00000025", {2011, 12, 1}, 2.5, "Lei 12.546/2011, art. 7º, a partir de 01/12/2011"},
    {"BR", "cprb-00000025", {2012, 8, 1}, 2, "Lei 12.715/2012 (Lei 12.546/2011, art. 7º), a partir de 01/08/2012"},
    {"BR", "cprb-00000025", {2015, 12, 1}, 4.5, "Lei 13.161/2015 (Lei 12.546/2011, art. 7º-A), a partir de 01/12/2015"},
    {"BR", "cprb-00100040", {2011, 12, 1}, 1.5, "Lei 12.546/2011, art. 8º, a partir de 01/12/2011"},
    {"BR", "cprb-00100040", {2012, 8, 1}, 1, "Lei 12.715/2012 (Lei 12.546/2011, art. 8º), a partir de 01/08/2012"},
    {"BR", "cprb-00100040", {2015, 12, 1}, 2.5, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A), a partir de 01/12/2015"},
    // The makers of the goods of TIPI position 85.44 (insulated wires, cables and conductors): the electrical
    // material joined the annex with the second phase of the relief and left it with Lei 13.670/2018.
    {"BR", "cprb-8544", {2012, 8, 1}, 1, "Medida Provisória 563/2012 e Lei 12.715/2012 (Lei 12.546/2011, art. 8º e Anexo I, posição 85.44), a partir de 01/08/2012"},
    {"BR", "cprb-8544", {2015, 12, 1}, 2.5, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A), a partir de 01/12/2015"},
    {"BR", "cprb-8544", {2018, 9, 1}, -1, "Lei 13.670/2018 (novo Anexo I da Lei 12.546/2011, sem a posição 85.44), a partir de 01/09/2018"},
    // The goods Lei 12.546/2011, art. 8º-A, takes at 1 % or 1,5 % instead of the general rate, by the TIPI
    // codes the act names (the longest code of an NCM rules; 0: left out of the group, to the general rate).
    // "Ex 01" items of 1901.20.00 and 1905.90.90 can't be told by the NCM and are not listed.
    {"BR", "cprb-reduzida-630900", {2015, 12, 1}, 1.5, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A): 6309.00 a 1,5 %, a partir de 01/12/2015"},
    {"BR", "cprb-reduzida-6401", {2015, 12, 1}, 1.5, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A): 64.01 a 64.06 a 1,5 %, a partir de 01/12/2015"},
    {"BR", "cprb-reduzida-6402", {2015, 12, 1}, 1.5, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A): 64.01 a 64.06 a 1,5 %, a partir de 01/12/2015"},
    {"BR", "cprb-reduzida-6403", {2015, 12, 1}, 1.5, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A): 64.01 a 64.06 a 1,5 %, a partir de 01/12/2015"},
    {"BR", "cprb-reduzida-6404", {2015, 12, 1}, 1.5, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A): 64.01 a 64.06 a 1,5 %, a partir de 01/12/2015"},
    {"BR", "cprb-reduzida-6405", {2015, 12, 1}, 1.5, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A): 64.01 a 64.06 a 1,5 %, a partir de 01/12/2015"},
    {"BR", "cprb-reduzida-6406", {2015, 12, 1}, 1.5, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A): 64.01 a 64.06 a 1,5 %, a partir de 01/12/2015"},
    {"BR", "cprb-reduzida-8702", {2015, 12, 1}, 1.5, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A): 87.02 a 1,5 %, a partir de 01/12/2015"},
    {"BR", "cprb-reduzida-87029010", {2015, 12, 1}, 0, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A): 87.02, exceto 8702.90.10"},
    {"BR", "cprb-reduzida-0203", {2015, 12, 1}, 1, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A): 02.03 a 1 %, a partir de 01/12/2015; mantido pela Lei 13.670/2018"},
    {"BR", "cprb-reduzida-02063000", {2015, 12, 1}, 1, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A): 0206.30.00 a 1 %; mantido pela Lei 13.670/2018"},
    {"BR", "cprb-reduzida-02064", {2015, 12, 1}, 1, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A): 0206.4 a 1 %; mantido pela Lei 13.670/2018"},
    {"BR", "cprb-reduzida-0207", {2015, 12, 1}, 1, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A): 02.07 a 1 %; mantido pela Lei 13.670/2018"},
    {"BR", "cprb-reduzida-0209", {2015, 12, 1}, 1, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A): 02.09 a 1 %; mantido pela Lei 13.670/2018"},
    {"BR", "cprb-reduzida-02101", {2015, 12, 1}, 1, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A): 0210.1 a 1 %; mantido pela Lei 13.670/2018"},
    {"BR", "cprb-reduzida-02109900", {2015, 12, 1}, 1, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A): 0210.99.00 a 1 %; mantido pela Lei 13.670/2018"},
    {"BR", "cprb-reduzida-0303", {2015, 12, 1}, 1, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A): 03.03 a 1 %; mantido pela Lei 13.670/2018"},
    {"BR", "cprb-reduzida-0304", {2015, 12, 1}, 1, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A): 03.04 a 1 %; mantido pela Lei 13.670/2018"},
    {"BR", "cprb-reduzida-16010000", {2015, 12, 1}, 1, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A): 1601.00.00 a 1 %; mantido pela Lei 13.670/2018"},
    {"BR", "cprb-reduzida-0302", {2015, 12, 1}, 1, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A): 03.02, exceto 0302.90.00, a 1 %"},
    {"BR", "cprb-reduzida-0302", {2018, 9, 1}, -1, "Lei 13.670/2018 (Lei 12.546/2011, art. 8º-A): 03.02 fora da alíquota de 1 %, a partir de 01/09/2018"},
    {"BR", "cprb-reduzida-03029000", {2015, 12, 1}, 0, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A): 03.02, exceto 0302.90.00"},
    {"BR", "cprb-reduzida-050400", {2015, 12, 1}, 1, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A): 0504.00 a 1 %"},
    {"BR", "cprb-reduzida-050400", {2018, 9, 1}, -1, "Lei 13.670/2018 (Lei 12.546/2011, art. 8º-A): 0504.00 fora da alíquota de 1 %, a partir de 01/09/2018"},
    {"BR", "cprb-reduzida-0505", {2015, 12, 1}, 1, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A): 05.05 a 1 %"},
    {"BR", "cprb-reduzida-0505", {2018, 9, 1}, -1, "Lei 13.670/2018 (Lei 12.546/2011, art. 8º-A): 05.05 fora da alíquota de 1 %, a partir de 01/09/2018"},
    {"BR", "cprb-reduzida-1602", {2015, 12, 1}, 1, "Lei 13.161/2015 (Lei 12.546/2011, art. 8º-A): 16.02 a 1 %"},
    {"BR", "cprb-reduzida-1602", {2018, 9, 1}, -1, "Lei 13.670/2018 (Lei 12.546/2011, art. 8º-A): de 16.02 só 1602.3 e 1602.4 a 1 %, a partir de 01/09/2018"},
    {"BR", "cprb-reduzida-16023", {2018, 9, 1}, 1, "Lei 13.670/2018 (Lei 12.546/2011, art. 8º-A): 1602.3 a 1 %, a partir de 01/09/2018"},
    {"BR", "cprb-reduzida-16024", {2018, 9, 1}, 1, "Lei 13.670/2018 (Lei 12.546/2011, art. 8º-A): 1602.4 a 1 %, a partir de 01/09/2018"},
    {"BR", "cprb-parcela", {}, 100, "Lei 12.546/2011, arts. 7º-A e 8º-A: a contribuição inteira até 31/12/2024"},
    {"BR", "cprb-parcela", {2025, 1, 1}, 80, "Lei 14.973/2024 (Lei 12.546/2011, art. 9º-A), 80 % em 2025"},
    {"BR", "cprb-parcela", {2026, 1, 1}, 60, "Lei 14.973/2024 (Lei 12.546/2011, art. 9º-A), 60 % em 2026"},
    {"BR", "cprb-parcela", {2027, 1, 1}, 40, "Lei 14.973/2024 (Lei 12.546/2011, art. 9º-A), 40 % em 2027"},
    {"BR", "cprb-parcela", {2028, 1, 1}, -1, "Lei 14.973/2024: fim da contribuição substitutiva a partir de 01/01/2028"},
};
// clang-format on

// The federal figure of the rule on the day (0 when it has none then). A book asks it for every item of
// its month: each rule's answer is kept by day, the table being fixed (`regra` a literal, its address the
// key).
Moeda Federal(const char* regra, QDate dia) {
    thread_local std::map<std::pair<const char*, qint64>, Moeda> lidas;
    const std::pair<const char*, qint64> chave{regra, dia.toJulianDay()};
    if (const auto lida = lidas.find(chave); lida != lidas.end()) return lida->second;
    return lidas.emplace(chave, Moeda::DeDouble(TaxaVigente(Linhas, "BR", regra, dia).value_or(0)))
        .first->second;
}

} // namespace

std::span<const LinhaTabelaAliquotas> TabelaAliquotasContribuicoes() {
    return Linhas;
}

Moeda AliquotaPisZonaFranca(QDate dia) {
    return Federal("pis-zona-franca", dia);
}

Moeda AliquotaCofinsZonaFranca(QDate dia) {
    return Federal("cofins-zona-franca", dia);
}

Moeda AliquotaPisRegime(bool cumulativo, QDate dia) {
    return Federal(cumulativo ? "pis-cumulativo" : "pis-nao-cumulativo", dia);
}

Moeda AliquotaCofinsRegime(bool cumulativo, QDate dia) {
    return Federal(cumulativo ? "cofins-cumulativo" : "cofins-nao-cumulativo", dia);
}

Moeda AliquotaPisImportacao(QDate dia) {
    return Federal("pis-importacao", dia);
}

Moeda AliquotaCofinsImportacao(QDate dia) {
    return Federal("cofins-importacao", dia);
}

Moeda AdicionalCofinsImportacao(QDate dia) {
    return Federal("cofins-importacao-adicional", dia);
}

std::optional<Moeda> AliquotaCprbReduzida(const QString& ncm, QDate dia) {
    const QString digitos = ncm.trimmed().remove(u'.');
    if (!dia.isValid() || digitos.size() < 4) return std::nullopt;
    for (qsizetype n = std::min<qsizetype>(digitos.size(), 8); n >= 4; --n) {
        const QByteArray regra = "cprb-reduzida-" + digitos.left(n).toLatin1();
        const std::optional<double> taxa = TaxaVigente(Linhas, "BR", regra.constData(), dia);
        if (!taxa) continue;
        const std::optional<double> parcela = TaxaVigente(Linhas, "BR", "cprb-parcela", dia);
        if (*taxa <= 0 || !parcela) return std::nullopt;
        return Moeda::DeDouble(*taxa) * Moeda::DeDouble(*parcela / 100);
    }
    return std::nullopt;
}

std::optional<std::pair<Moeda, Moeda>> AliquotasRetencaoFonte(const QString& natureza, QDate dia) {
    const QByteArray codigo = natureza.trimmed().toLatin1();
    const std::optional<double> pis = TaxaVigente(Linhas, "BR", ("retencao-pis-" + codigo).constData(), dia),
                                cofins =
                                    TaxaVigente(Linhas, "BR", ("retencao-cofins-" + codigo).constData(), dia);
    if (!pis || !cofins) return std::nullopt;
    return std::pair{Moeda::DeDouble(*pis), Moeda::DeDouble(*cofins)};
}

bool CodigosRetencaoCumulativaLucroReal(QDate mes) {
    return TaxaVigente(Linhas, "BR", "retencao-codigos-cumulativa-lucro-real", mes).value_or(0) > 0;
}

bool C500ContribuicoesComChave(QDate dia) {
    return TaxaVigente(Linhas, "BR", "efd-contribuicoes-c500-chave", dia).value_or(0) > 0;
}

bool BlocoPNoLeiauteContribuicoes(QDate fim) {
    return TaxaVigente(Linhas, "BR", "efd-contribuicoes-bloco-p", fim).value_or(0) > 0;
}

bool BlocoPCprbEscriturado(QDate fim) {
    return TaxaVigente(Linhas, "BR", "cprb-bloco-p", fim).value_or(0) > 0;
}

std::optional<Moeda> AliquotaCprb(const QString& codigo, QDate dia) {
    if (!dia.isValid()) return std::nullopt;
    const QByteArray regra = "cprb-" + codigo.toLatin1();
    std::optional<double> taxa = TaxaVigente(Linhas, "BR", regra.constData(), dia);
    // A product's NCM takes its TIPI position's rows when the annex names the whole position.
    const bool ncm = codigo.size() == 8 && !codigo.startsWith(QLatin1String("00"));
    if (!taxa && ncm) taxa = TaxaVigente(Linhas, "BR", regra.left(9).constData(), dia);
    const std::optional<double> parcela = TaxaVigente(Linhas, "BR", "cprb-parcela", dia);
    if (!taxa || !parcela) return std::nullopt;
    return Moeda::DeDouble(*taxa) * Moeda::DeDouble(*parcela / 100);
}
