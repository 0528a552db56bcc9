/*
  ERP database: the tables and columns that the EFD-Contribuições generator
  reads, plus its own work table SPED_EFD.

  Run on an empty database created with DEFAULT CHARACTER SET WIN1252, dialect 3:
    isql-fb -q -bail -i db/erp-schema.sql /path/to/new.fdb
  Every text column takes the database default character set.

  Conventions of the ERP: every column carries the suffix of its table
  (NOME_FI of FILIAL, DOCTO_NS of NOTASAI); keys are NOT NULL, everything else
  may be NULL. Flags are one-letter texts ("S"/"N"). There are no foreign keys:
  the ERP does not enforce them, and the generator must cope with dangling codes.
  db/README.md lists the columns that are not named by the generator's own
  statements (keys and item columns chosen here).
*/

/* ---------------------------------------------------------------- settings */

CREATE TABLE PARAM (
    GRUPO_PA  VARCHAR(30) NOT NULL,
    PARAM_PA  VARCHAR(40) NOT NULL,
    VALOR_PA  VARCHAR(1000),
    DESC_PA   VARCHAR(200),
    CONSTRAINT PK_PARAM PRIMARY KEY (GRUPO_PA, PARAM_PA)
);

CREATE TABLE CONFIG (
    ID_CONFIG     INTEGER NOT NULL,
    NOME_EMPRESA  VARCHAR(60),
    CONSTRAINT PK_CONFIG PRIMARY KEY (ID_CONFIG)
);

/* General code table: NUM_TA selects the list (07 units, 17 natures of
   operation by CFOP, 23 colours, 25 internal ICMS rate by state). */
CREATE TABLE TABELA (
    NUM_TA   VARCHAR(3) NOT NULL,
    COD_TA   VARCHAR(10) NOT NULL,
    DESC_TA  VARCHAR(100),
    CONSTRAINT PK_TABELA PRIMARY KEY (NUM_TA, COD_TA)
);

CREATE TABLE PAIS (
    COD_PA        VARCHAR(5) NOT NULL,
    NOME_PA       VARCHAR(60),
    COD_BACEN_PA  VARCHAR(5),
    CONSTRAINT PK_PAIS PRIMARY KEY (COD_PA)
);

CREATE TABLE CIDADE (
    COD_MUNICIPIO_IBGE_CI  VARCHAR(7) NOT NULL,
    NOME_CI                VARCHAR(60),
    UF_CI                  VARCHAR(2),
    CONSTRAINT PK_CIDADE PRIMARY KEY (COD_MUNICIPIO_IBGE_CI)
);
CREATE INDEX IX_CIDADE_NOME ON CIDADE (NOME_CI, UF_CI);

CREATE TABLE TIPO_DOCTO_FISCAL (
    COD_TD         VARCHAR(5) NOT NULL,
    DESC_TD        VARCHAR(60),
    MODELO_DOC_TD  VARCHAR(3),
    CONSTRAINT PK_TIPO_DOCTO_FISCAL PRIMARY KEY (COD_TD)
);

CREATE TABLE CST_PIS_COFINS (
    CST_PF           VARCHAR(3) NOT NULL,
    DESC_PF          VARCHAR(200),
    DIREITO_CRED_PF  VARCHAR(1),
    CONSTRAINT PK_CST_PIS_COFINS PRIMARY KEY (CST_PF)
);

CREATE TABLE CONTACONTABIL (
    COD_CC             VARCHAR(20) NOT NULL,
    DESC_CC            VARCHAR(100),
    AS_CC              VARCHAR(1),
    CODCONTAB_SPED_CC  VARCHAR(30),
    COD_NATUREZA_CC    VARCHAR(2),
    COD_CONTA_REF_CC   VARCHAR(30),
    NIVEL_CC           INTEGER,
    CONSTRAINT PK_CONTACONTABIL PRIMARY KEY (COD_CC)
);

/* Social-security contribution on gross revenue: rate per economic activity. */
CREATE TABLE ATIV_ECON_CONTPREV (
    CODIGO_AE  VARCHAR(8) NOT NULL,
    DESC_AE    VARCHAR(200),
    ALIQ_AE    NUMERIC(9,4),
    CONSTRAINT PK_ATIV_ECON_CONTPREV PRIMARY KEY (CODIGO_AE)
);

/* ------------------------------------------------------ company and people */

CREATE TABLE CONTABILISTA (
    ID_CT             INTEGER NOT NULL,
    NOME_CT           VARCHAR(60),
    CPF_CT            VARCHAR(11),
    CRC_CT            VARCHAR(15),
    CNPJ_CT           VARCHAR(14),
    CEP_CT            VARCHAR(9),
    ENDER_CT          VARCHAR(60),
    ENDER_NUMERO_CT   VARCHAR(10),
    ENDER_COMPL_CT    VARCHAR(40),
    BAIRRO_CT         VARCHAR(40),
    FONE_CT           VARCHAR(20),
    FAX_CT            VARCHAR(20),
    EMAIL_CT          VARCHAR(100),
    COD_MUNICIPIO_CT  VARCHAR(7),
    CONSTRAINT PK_CONTABILISTA PRIMARY KEY (ID_CT)
);

CREATE TABLE FILIAL (
    COD_FI                         INTEGER NOT NULL,
    NOME_FI                        VARCHAR(60),
    CGC_FI                         VARCHAR(14),
    INSC_FI                        VARCHAR(20),
    UF_FI                          VARCHAR(2),
    CODMUNICIPIO_FI                VARCHAR(7),
    INSCMUN_FI                     VARCHAR(20),
    COD_RECEITA_ICMSST_AREC_FI     VARCHAR(10),
    FANTASIA_FI                    VARCHAR(40),
    RUA_FI                         VARCHAR(60),
    NUMERO_FI                      VARCHAR(10),
    COMPLEMENTO_FI                 VARCHAR(40),
    CEP_FI                         VARCHAR(9),
    BAI_FI                         VARCHAR(40),
    FONE_FI                        VARCHAR(20),
    FAX_FI                         VARCHAR(20),
    EMAIL_FI                       VARCHAR(100),
    ID_CONTABILISTA_FI             INTEGER,
    COD_RECEITA_ICMS_AREC_FI       VARCHAR(10),
    DIAS_VENCTO_ICMS_AREC_FI       INTEGER,
    TIPO_ATIVIDADE_SPED_FI         VARCHAR(1),
    EMISNOTA_FORMA_AGRUP_ITENS_FI  VARCHAR(20),
    NUM_EPTA_FI                    VARCHAR(20),
    ALIQ_RET_FI                    NUMERIC(9,4),
    CRT_FI                         VARCHAR(1),
    ALIQ_CRED_ICMS_SIMPLES_FI      NUMERIC(9,4),
    COD_CLAS_ESTAB_IND_FI          VARCHAR(2),
    CONSTRAINT PK_FILIAL PRIMARY KEY (COD_FI)
);

CREATE TABLE CLIENTE (
    COD_CL           INTEGER NOT NULL,
    NOME_CL          VARCHAR(60),
    CGC_CL           VARCHAR(18),
    INSC_CL          VARCHAR(20),
    INSCSUF_CL       VARCHAR(9),
    PAIS_CL          VARCHAR(5),
    CODMUNICIPIO_CL  VARCHAR(7),
    RUA_CL           VARCHAR(60),
    ENDER_NUMERO_CL  VARCHAR(10),
    ENDER_COMPL_CL   VARCHAR(40),
    BAIRRO_CL        VARCHAR(40),
    CIDADE_CL        VARCHAR(60),
    UF_CL            VARCHAR(2),
    IND_INSCEST_CL   VARCHAR(1),
    CONSTRAINT PK_CLIENTE PRIMARY KEY (COD_CL)
);

/* Suppliers and carriers. The oldest table of the ERP: some columns have no suffix. */
CREATE TABLE FORNECEDOR (
    CODIGO                 INTEGER NOT NULL,
    NOME                   VARCHAR(60),
    CNPJ_FO                VARCHAR(18),
    INSCRESTADUAL          VARCHAR(20),
    PAIS_FO                VARCHAR(5),
    CODMUNICIPIO_FO        VARCHAR(7),
    RUA                    VARCHAR(60),
    ENDER_NUMERO_FO        VARCHAR(10),
    ENDER_COMPL_FO         VARCHAR(40),
    BAIRRO                 VARCHAR(40),
    UF                     VARCHAR(2),
    TIPO_TRANSPORTADOR_FO  VARCHAR(1),
    CONSTRAINT PK_FORNECEDOR PRIMARY KEY (CODIGO)
);

CREATE TABLE REPRESENTANTE (
    COD_RE           INTEGER NOT NULL,
    NOME_RE          VARCHAR(60),
    CNPJ_RE          VARCHAR(18),
    INSC_RE          VARCHAR(20),
    PAIS_RE          VARCHAR(5),
    CODMUNICIPIO_RE  VARCHAR(7),
    RUA_RE           VARCHAR(60),
    ENDER_NUMERO_RE  VARCHAR(10),
    ENDER_COMPL_RE   VARCHAR(40),
    BAIRRO_RE        VARCHAR(40),
    UF_RE            VARCHAR(2),
    CONSTRAINT PK_REPRESENTANTE PRIMARY KEY (COD_RE)
);

CREATE TABLE TERCEIRIZADO (
    COD_BA           INTEGER NOT NULL,
    NOME_BA          VARCHAR(60),
    CNPJ_BA          VARCHAR(18),
    INSC_BA          VARCHAR(20),
    PAIS_BA          VARCHAR(5),
    CODMUNICIPIO_BA  VARCHAR(7),
    RUA_BA           VARCHAR(60),
    ENDER_NUMERO_BA  VARCHAR(10),
    ENDER_COMPL_BA   VARCHAR(40),
    BAIRRO_BA        VARCHAR(40),
    UF_BA            VARCHAR(2),
    CONSTRAINT PK_TERCEIRIZADO PRIMARY KEY (COD_BA)
);

/* ------------------------------------------------ products and raw materials */

CREATE TABLE MPRIMA (
    COD_MP                 INTEGER NOT NULL,
    DESC_MP                VARCHAR(120),
    UN_MP                  VARCHAR(6),
    TIPO_FISCAL_MP         VARCHAR(2),
    COD_SERVICO_MP         VARCHAR(5),
    CNBM_MP                VARCHAR(10),
    CODEX_TIPI_MP          VARCHAR(3),
    GENERO_MP              VARCHAR(2),
    CODCONTABIL_MP         VARCHAR(20),
    ICM_MP                 NUMERIC(9,4),
    QUEBRA_MP              NUMERIC(9,4),
    CEST_MP                VARCHAR(10),
    ATIV_ECON_CONTPREV_MP  VARCHAR(8),
    CONSTRAINT PK_MPRIMA PRIMARY KEY (COD_MP)
);

/* The supplier's own code and description of a raw material. */
CREATE TABLE MPRIMA_FORNEC (
    FORNEC_MF   INTEGER NOT NULL,
    MPRIMA_MF   INTEGER NOT NULL,
    CODMP_MF    VARCHAR(30),
    DESCMP_MF   VARCHAR(120),
    CONSTRAINT PK_MPRIMA_FORNEC PRIMARY KEY (FORNEC_MF, MPRIMA_MF)
);

CREATE TABLE PRODUTO (
    COD_PR                           VARCHAR(8) NOT NULL,
    DESC_PR                          VARCHAR(120),
    DESCNF_PR                        VARCHAR(120),
    UN_PR                            VARCHAR(6),
    TIPO_FISCAL_PR                   VARCHAR(2),
    COD_SERVICO_PR                   VARCHAR(5),
    CNBM_PR                          VARCHAR(10),
    CODEX_TIPI_PR                    VARCHAR(3),
    GENERO_PR                        VARCHAR(2),
    CODCONTABIL_PR                   VARCHAR(20),
    COD_MPRIMA_PR                    INTEGER,
    CEST_PR                          VARCHAR(10),
    ALIQ_ICMS_INTERNA_PR             NUMERIC(9,4),
    GERAR_DESC_FAT_PROD_ITEM_EST_PR  VARCHAR(1),
    ATIV_ECON_CONTPREV_PR            VARCHAR(8),
    GRUPO_PR                         VARCHAR(5),
    CONSTRAINT PK_PRODUTO PRIMARY KEY (COD_PR)
);

/* Variants (padronizações) of a product. */
CREATE TABLE PADRONIZ_PRODUTO (
    PROD_PP      VARCHAR(8) NOT NULL,
    PADRONIZ_PP  VARCHAR(5) NOT NULL,
    DESC_PP      VARCHAR(60),
    NCM_PP       VARCHAR(10),
    CONSTRAINT PK_PADRONIZ_PRODUTO PRIMARY KEY (PROD_PP, PADRONIZ_PP)
);

CREATE TABLE CONVERSAO_UN (
    UN_CV         VARCHAR(6) NOT NULL,
    UN_RESULT_CV  VARCHAR(6) NOT NULL,
    MPRIMA_CV     INTEGER NOT NULL,
    FATOR_CV      NUMERIC(15,6),
    CONSTRAINT PK_CONVERSAO_UN PRIMARY KEY (UN_CV, UN_RESULT_CV, MPRIMA_CV)
);

CREATE TABLE CODBARRA (
    PRODUTO_CB  VARCHAR(8) NOT NULL,
    PADRON_CB   VARCHAR(5) NOT NULL,
    TAMANHO_CB  VARCHAR(5) NOT NULL,
    CODIGO_CB   VARCHAR(13),
    DV_CB       VARCHAR(1),
    CONSTRAINT PK_CODBARRA PRIMARY KEY (PRODUTO_CB, PADRON_CB, TAMANHO_CB)
);

/* Billing code and description of a product variant per customer group
   (the empty group is the default). */
CREATE TABLE PRODUTO_COD_DESC_FAT (
    GRUPO_CL_PF    VARCHAR(5) NOT NULL,
    PRODUTO_PF     VARCHAR(8) NOT NULL,
    PADRONIZ_PF    VARCHAR(5) NOT NULL,
    TAM_PF         VARCHAR(5) NOT NULL,
    COD_FATUR_PF   VARCHAR(60),
    DESC_FATUR_PF  VARCHAR(120),
    CONSTRAINT PK_PRODUTO_COD_DESC_FAT PRIMARY KEY (GRUPO_CL_PF, PRODUTO_PF, PADRONIZ_PF, TAM_PF)
);

/* Stock items: a product variant and size with a code and description of its own. */
CREATE TABLE PROD_ITEM_ESTOQUE (
    ID_PI                INTEGER NOT NULL,
    PROD_PI              VARCHAR(8),
    PADRON_PI            VARCHAR(5),
    TAMANHO_PI           VARCHAR(5),
    CODIGO_PI            VARCHAR(60),
    DESCRICAO_PI         VARCHAR(120),
    DATA_INCLUSAO_PI     TIMESTAMP,
    STATUS_PI            VARCHAR(1),
    USUARIO_INCLUSAO_PI  VARCHAR(20),
    CONSTRAINT PK_PROD_ITEM_ESTOQUE PRIMARY KEY (ID_PI)
);
CREATE INDEX IX_PROD_ITEM_ESTOQUE_CODIGO ON PROD_ITEM_ESTOQUE (CODIGO_PI);

/* History of the code (CODIGO_PI) and description (DESCRICAO_PI) of a stock item. */
CREATE TABLE PROD_ITEM_ESTOQUE_ALT (
    ID_PA                    INTEGER NOT NULL,
    ID_PROD_ITEM_ESTOQUE_PA  INTEGER NOT NULL,
    CAMPO_ALT_PA             VARCHAR(31),
    VALOR_ANTERIOR_PA        VARCHAR(120),
    DT_INICIO_VR_ANT_PA      TIMESTAMP,
    DT_FIM_VR_ANT_PA         TIMESTAMP,
    CONSTRAINT PK_PROD_ITEM_ESTOQUE_ALT PRIMARY KEY (ID_PA)
);
CREATE INDEX IX_PROD_ITEM_ESTOQUE_ALT_ITEM ON PROD_ITEM_ESTOQUE_ALT (ID_PROD_ITEM_ESTOQUE_PA, DT_FIM_VR_ANT_PA);

/* History of the descriptions and codes of raw materials (PROD_MA '0') and of
   products (MPRIMA_MA 0), per colour/padronização and size ('*' or empty: all). */
CREATE TABLE MPRIMA_PRODUTO_ALTERACOES (
    ID_MA             INTEGER NOT NULL,
    MPRIMA_MA         INTEGER NOT NULL,
    PROD_MA           VARCHAR(8) NOT NULL,
    COR_MP_PROD_MA    VARCHAR(5),
    TAM_MP_PROD_MA    VARCHAR(5),
    DESC_ANTERIOR_MA  VARCHAR(120),
    COD_ANT_ITEM_MA   VARCHAR(60),
    DATA_INICIAL_MA   TIMESTAMP,
    DATA_FINAL_MA     TIMESTAMP,
    CONSTRAINT PK_MPRIMA_PRODUTO_ALTERACOES PRIMARY KEY (ID_MA)
);
CREATE INDEX IX_MPRIMA_PRODUTO_ALT_ITEM ON MPRIMA_PRODUTO_ALTERACOES (MPRIMA_MA, PROD_MA, DATA_FINAL_MA);

/* --------------------------------------------------------- fiscal tables */

/* CFOP per establishment: revenue flag, account for the file, and whether an
   incoming invoice's own nature text is used for 0400. */
CREATE TABLE CFOP (
    FILIAL_CF                   INTEGER NOT NULL,
    CFOP_CF                     VARCHAR(5) NOT NULL,
    DESC_CF                     VARCHAR(100),
    OPERACAO_GERA_RECEITA_CF    VARCHAR(1),
    CODCONTAB_SPED_CF           VARCHAR(30),
    DESC_NATOPER_NFENT_SPED_CF  VARCHAR(1),
    CONSTRAINT PK_CFOP PRIMARY KEY (FILIAL_CF, CFOP_CF)
);
CREATE INDEX IX_CFOP_CFOP ON CFOP (CFOP_CF);

CREATE TABLE OBS_FISCAL (
    COD_OB   INTEGER NOT NULL,
    DESC_OB  VARCHAR(100),
    OBS_OB   VARCHAR(1000),
    CONSTRAINT PK_OBS_FISCAL PRIMARY KEY (COD_OB)
);

/* Standard complementary texts of an establishment's invoices. */
CREATE TABLE OBSNF (
    FILIAL_OBS  INTEGER NOT NULL,
    COD_OBS     VARCHAR(6) NOT NULL,
    OBS_OBS     VARCHAR(1000),
    CONSTRAINT PK_OBSNF PRIMARY KEY (FILIAL_OBS, COD_OBS)
);

/* ------------------------------------------------------- outgoing invoices */

CREATE TABLE NOTASAI (
    FILIAL_NS           INTEGER NOT NULL,
    DOCTO_NS            INTEGER NOT NULL,
    SERIE_NS            VARCHAR(3) NOT NULL,
    EMISSAO_NS          DATE,
    DTSAIDA_NS          DATE,
    VALOR_NS            NUMERIC(15,2),
    CLIFORREP_NS        VARCHAR(1),
    CODIGO_NS           INTEGER,
    CNPJ_NS             VARCHAR(18),
    UF_NS               VARCHAR(2),
    INSCEST_NS          VARCHAR(20),
    CHAVE_NFE_NS        VARCHAR(44),
    NUM_PROTOC_NFE_NS   VARCHAR(20),
    CODSTATUS_NFE_NS    VARCHAR(3),
    FINALIDADE_NFE_NS   VARCHAR(1),
    ESPECIE_DOC_NS      VARCHAR(5),
    MODELO_DOC_NS       VARCHAR(2),
    SERFISC_NS          VARCHAR(3),
    DOCTO_FISCAL_NS     VARCHAR(15),
    TPNOTA_NS           VARCHAR(1),
    SITUACAO_NS         VARCHAR(1),
    CFOP_NS             VARCHAR(5),
    NATOPER_NS          VARCHAR(60),
    PRAZO_NS            VARCHAR(40),
    NUMPARC_NS          INTEGER,
    INDPAG_XML_NS       VARCHAR(1),
    VRMERC_NS           NUMERIC(15,2),
    VRDESCTO_NS         NUMERIC(15,2),
    VRDESCTOSUFRAMA_NS  NUMERIC(15,2),
    VRDESCTOPIS_NS      NUMERIC(15,2),
    VRDESCTOCOFINS_NS   NUMERIC(15,2),
    TPFRETE_NS          VARCHAR(1),
    VRFRETE_NS          NUMERIC(15,2),
    VRSEGURO_NS         NUMERIC(15,2),
    VRDESPESA_NS        NUMERIC(15,2),
    BICMS_NS            NUMERIC(15,2),
    VRICMS_NS           NUMERIC(15,2),
    BSUBSTICM_NS        NUMERIC(15,2),
    VALSUBSTICM_NS      NUMERIC(15,2),
    VRIPI_NS            NUMERIC(15,2),
    VALORPIS_NS         NUMERIC(15,2),
    VALORCOFINS_NS      NUMERIC(15,2),
    OBSERVACOES_NS      BLOB SUB_TYPE TEXT,
    TRANSP_NS           INTEGER,
    PESOL_NS            NUMERIC(15,3),
    PESOB_NS            NUMERIC(15,3),
    PLACA_NS            VARCHAR(8),
    PLACA_UF_NS         VARCHAR(2),
    QTVOLUME_NS         INTEGER,
    FRETEICMS_NS        VARCHAR(1),
    VRICMFRETE_NS       NUMERIC(15,2),
    BICMFRETE_NS        NUMERIC(15,2),
    ALIQICMFRETE_NS     NUMERIC(9,4),
    NFFRETE_NS          INTEGER,
    SERIEFRETE_NS       VARCHAR(5),
    TRNSPFRETE_NS       INTEGER,
    CONSTRAINT PK_NOTASAI PRIMARY KEY (FILIAL_NS, DOCTO_NS, SERIE_NS)
);
CREATE INDEX IX_NOTASAI_EMISSAO ON NOTASAI (EMISSAO_NS);
CREATE INDEX IX_NOTASAI_FILIAL_EMISSAO ON NOTASAI (FILIAL_NS, EMISSAO_NS);
CREATE INDEX IX_NOTASAI_FRETE ON NOTASAI (NFFRETE_NS, SERIEFRETE_NS, TRNSPFRETE_NS);

CREATE TABLE ITENSNS (
    FILIAL_SA                INTEGER NOT NULL,
    DOCTO_SA                 INTEGER NOT NULL,
    SERIE_SA                 VARCHAR(3) NOT NULL,
    ITEM_SA                  INTEGER NOT NULL,
    DATA_SA                  DATE,
    PROD_SA                  VARCHAR(60),
    DESC_SA                  VARCHAR(120),
    COD_PROD_SA              VARCHAR(8),
    COD_PADRON_SA            VARCHAR(5),
    TAMANHO_SA               VARCHAR(5),
    COD_MPRIMA_SA            INTEGER,
    COR_MPRIMA_SA            VARCHAR(5),
    ID_PROD_ITEM_ESTOQUE_SA  INTEGER,
    CODBARRAS_SA             VARCHAR(14),
    INFAD_SA                 VARCHAR(500),
    UN_SA                    VARCHAR(6),
    QTDE_SA                  NUMERIC(15,4),
    QTDE_REAL_SA             NUMERIC(15,4),
    PRECO_SA                 NUMERIC(15,4),
    PRREAL_SA                NUMERIC(15,2),
    VRDESCTO_SA              NUMERIC(15,2),
    CST_SA                   VARCHAR(3),
    CFOP_SA                  VARCHAR(5),
    BICM_SA                  NUMERIC(15,2),
    ALIQICM_SA               NUMERIC(9,4),
    VRICM_SA                 NUMERIC(15,2),
    VR_DESON_ICMS_SA         NUMERIC(15,2),
    BASE_ICMS_SUBST_SA       NUMERIC(15,2),
    ALIQ_ICMS_SUBST_SA       NUMERIC(9,4),
    VALOR_ICMS_SUBST_SA      NUMERIC(15,2),
    CST_IPI_SA               VARCHAR(3),
    CODTRIB_IPI_SA           VARCHAR(3),
    BASECALCIPI_SA           NUMERIC(15,2),
    ALIQIPI_SA               NUMERIC(9,4),
    VRIPI_SA                 NUMERIC(15,2),
    CST_PIS_SA               VARCHAR(3),
    CST_COFINS_SA            VARCHAR(3),
    BCALC_PIS_COFINS_SA      NUMERIC(15,2),
    ALIQ_PIS_SA              NUMERIC(9,4),
    ALIQ_COFINS_SA           NUMERIC(9,4),
    VALOR_PIS_SA             NUMERIC(15,2),
    VALOR_COFINS_SA          NUMERIC(15,2),
    BCALC_SUF_ICMS_SA        NUMERIC(15,2),
    ALIQ_SUF_ICMS_SA         NUMERIC(9,4),
    VRDESCTO_SUFRAMA_SA      NUMERIC(15,2),
    VRDESCTO_SUF_PIS_SA      NUMERIC(15,2),
    VRDESCTO_SUF_COFINS_SA   NUMERIC(15,2),
    VRFRETE_SA               NUMERIC(15,2),
    VRSEGURO_SA              NUMERIC(15,2),
    VRDESPESA_SA             NUMERIC(15,2),
    CONSTRAINT PK_ITENSNS PRIMARY KEY (FILIAL_SA, DOCTO_SA, SERIE_SA, ITEM_SA)
);
CREATE INDEX IX_ITENSNS_DATA ON ITENSNS (FILIAL_SA, DATA_SA);

/* Nature of revenue entered per invoice and CST for items without contribution;
   PIS_COFINS_PC is 'P' or 'C'. */
CREATE TABLE ITENSNS_PISCOFINS (
    FILIAL_PC            INTEGER NOT NULL,
    DOCTO_PC             INTEGER NOT NULL,
    SERIE_PC             VARCHAR(3) NOT NULL,
    CST_PC               VARCHAR(3) NOT NULL,
    PIS_COFINS_PC        VARCHAR(1) NOT NULL,
    COD_NAT_RECEITA_PC   VARCHAR(3),
    DESC_NAT_RECEITA_PC  VARCHAR(100),
    CONSTRAINT PK_ITENSNS_PISCOFINS PRIMARY KEY (FILIAL_PC, DOCTO_PC, SERIE_PC, CST_PC, PIS_COFINS_PC)
);

/* Freight documents (CT-e) that carried an invoice. TIPONOTA_FN 'S' outgoing, 'E' incoming. */
CREATE TABLE FRETE_NOTAFISCAL (
    ID_FN           INTEGER NOT NULL,
    TIPONOTA_FN     VARCHAR(1),
    FILIALNOTA_FN   INTEGER,
    DOCTONOTA_FN    INTEGER,
    SERIENOTA_FN    VARCHAR(5),
    FORNECNOTA_FN   INTEGER,
    CONHEC_FN       INTEGER,
    SERIECONHEC_FN  VARCHAR(5),
    TRANSP_FN       INTEGER,
    CONSTRAINT PK_FRETE_NOTAFISCAL PRIMARY KEY (ID_FN)
);
CREATE INDEX IX_FRETE_NOTAFISCAL_NOTA ON FRETE_NOTAFISCAL (FILIALNOTA_FN, DOCTONOTA_FN, SERIENOTA_FN);

/* ------------------------------------------------------ incoming documents */

CREATE TABLE NOTAENT (
    FILIAL_NE                     INTEGER NOT NULL,
    FORNEC_NE                     INTEGER NOT NULL,
    DOCTO_NE                      INTEGER NOT NULL,
    SERIE_NE                      VARCHAR(5) NOT NULL,
    CLIFOR_NE                     VARCHAR(1),
    EMISSAO_NE                    DATE,
    ENTRADA_NE                    DATE,
    TPDOC_NE                      VARCHAR(5),
    TPNOTA_NE                     VARCHAR(1),
    EMITENTE_NE                   VARCHAR(1),
    SERFISC_NE                    VARCHAR(5),
    DOCTO_FISCAL_NE               VARCHAR(15),
    CHAVE_NFE_NE                  VARCHAR(44),
    SIT_DOC_NE                    VARCHAR(2),
    FINALIDADE_NFE_NE             VARCHAR(1),
    NATOPER_NE                    VARCHAR(5),
    DESC_NATOPER_NE               VARCHAR(100),
    PRAZO_NE                      VARCHAR(40),
    NUMPARCELAS_NE                INTEGER,
    INDPAG_XML_NE                 VARCHAR(1),
    VALOR_NE                      NUMERIC(15,2),
    VRDESCTO_NE                   NUMERIC(15,2),
    TPFRETE_NE                    VARCHAR(1),
    VRFRETE_NE                    NUMERIC(15,2),
    VRSEGURO_NE                   NUMERIC(15,2),
    VRDESPESA_NE                  NUMERIC(15,2),
    BICM_NE                       NUMERIC(15,2),
    ALIQICMS_NE                   NUMERIC(9,4),
    VRICM_NE                      NUMERIC(15,2),
    CST_ICMS_NE                   VARCHAR(3),
    ISENTOICMS_NE                 NUMERIC(15,2),
    OUTROSICMS_NE                 NUMERIC(15,2),
    BICMSSUBST_NE                 NUMERIC(15,2),
    VRICMSSUBST_NE                NUMERIC(15,2),
    ALIQ_ICMS_ST_NE               NUMERIC(9,4),
    CFISIPI_NE                    VARCHAR(2),
    VRIPI_NE                      NUMERIC(15,2),
    VRSERVICO_NE                  NUMERIC(15,2),
    VALOR_ISS_NE                  NUMERIC(15,2),
    CST_PIS_NE                    VARCHAR(2),
    CST_COFINS_NE                 VARCHAR(2),
    ALIQ_PIS_NE                   NUMERIC(9,4),
    ALIQ_COFINS_NE                NUMERIC(9,4),
    VALORPIS_NE                   NUMERIC(15,2),
    VALORCOFINS_NE                NUMERIC(15,2),
    NAT_BC_CRED_NE                VARCHAR(2),
    FRETE_ENTSAI_NE               VARCHAR(1),
    FRETEFORA_NE                  VARCHAR(1),
    FRETE_NF_NE                   INTEGER,
    FRETESERIE_NE                 VARCHAR(5),
    FRETEFORNEC_NE                INTEGER,
    CTE_COD_MUNICIPIO_INI_NE      VARCHAR(7),
    CTE_COD_MUNICIPIO_FIM_NE      VARCHAR(7),
    CTE_COD_MUNICIPIO_ENV_NE      VARCHAR(7),
    COD_GRUPO_TENSAO_ELETRICA_NE  VARCHAR(2),
    COD_CLASSE_CONSUMO_NE         VARCHAR(2),
    TIPO_LIGACAO_ELETRICA_NE      VARCHAR(1),
    OBS_NE                        BLOB SUB_TYPE TEXT,
    OBSREGENT_NE                  VARCHAR(500),
    CONSTRAINT PK_NOTAENT PRIMARY KEY (FILIAL_NE, FORNEC_NE, DOCTO_NE, SERIE_NE)
);
CREATE INDEX IX_NOTAENT_ENTRADA ON NOTAENT (ENTRADA_NE);
CREATE INDEX IX_NOTAENT_FILIAL_ENTRADA ON NOTAENT (FILIAL_NE, ENTRADA_NE);
CREATE INDEX IX_NOTAENT_FRETE ON NOTAENT (FRETE_NF_NE, FRETESERIE_NE, FRETEFORNEC_NE);

/* Lines of incoming invoices: raw materials (MPRIMA_EMP > 0, with colour) and
   products (PROD_EMP, with padronização); one row per item and size, SEQ_EMP
   numbering the size rows of an item. */
CREATE TABLE ENTRADAMP (
    FILIAL_EMP                INTEGER NOT NULL,
    FORNEC_EMP                INTEGER NOT NULL,
    DOCTO_EMP                 INTEGER NOT NULL,
    SERIE_EMP                 VARCHAR(5) NOT NULL,
    ITEM_EMP                  INTEGER NOT NULL,
    SEQ_EMP                   INTEGER NOT NULL,
    DATA_EMP                  DATE,
    MPRIMA_EMP                INTEGER,
    COR_EMP                   VARCHAR(5),
    PROD_EMP                  VARCHAR(8),
    PADRON_EMP                VARCHAR(5),
    TAMANHO_EMP               VARCHAR(5),
    ID_PROD_ITEM_ESTOQUE_EMP  INTEGER,
    CODBARRAS_EMP             VARCHAR(14),
    INFADIC_EMP               VARCHAR(500),
    UN_COMERCIAL_EMP          VARCHAR(6),
    QTDE_COMERCIAL_EMP        NUMERIC(15,4),
    QTDE_EMP                  NUMERIC(15,4),
    PRECO_EMP                 NUMERIC(15,4),
    PRECO_TOTAL_EMP           NUMERIC(15,2),
    PRREAL_EMP                NUMERIC(15,2),
    PERC_DESCTO_EMP           NUMERIC(9,4),
    VRDESCTO_EMP              NUMERIC(15,2),
    TOT_DESCTO_SUFRAMA_EMP    NUMERIC(15,2),
    VRFRETE_ITEM_EMP          NUMERIC(15,2),
    DESPES_EMP                NUMERIC(15,2),
    CFOP_EMP                  VARCHAR(5),
    CST_EMP                   VARCHAR(3),
    CFISICM_EMP               VARCHAR(1),
    BICM_EMP                  NUMERIC(15,2),
    ALIQICM_EMP               NUMERIC(9,4),
    VRICM_EMP                 NUMERIC(15,2),
    ALIQICMS_ST_EMP           NUMERIC(9,4),
    BASECALC_ST_EMP           NUMERIC(15,2),
    VRICMS_ST_EMP             NUMERIC(15,2),
    CST_IPI_EMP               VARCHAR(2),
    CFISIPI_EMP               VARCHAR(1),
    BASEIPI_EMP               NUMERIC(15,2),
    ALIQIPI_EMP               NUMERIC(9,4),
    VRIPI_EMP                 NUMERIC(15,2),
    CST_PIS_EMP               VARCHAR(2),
    CST_COFINS_EMP            VARCHAR(2),
    BASE_CALC_PIS_COFINS_EMP  NUMERIC(15,2),
    ALIQ_PIS_EMP              NUMERIC(9,4),
    ALIQ_COFINS_EMP           NUMERIC(9,4),
    VALOR_PIS_EMP             NUMERIC(15,2),
    VALOR_COFINS_EMP          NUMERIC(15,2),
    NAT_BC_CRED_EMP           VARCHAR(2),
    ATUEST_EMP                VARCHAR(1),
    MOV_FISICA_EMP            VARCHAR(1),
    FILIAL_DEVOL_EMP          INTEGER,
    NF_DEVOL_EMP              INTEGER,
    SERIE_DEVOL_EMP           VARCHAR(3),
    ITEM_DEVOL_EMP            INTEGER,
    TPDOC_IMPORT_EMP          VARCHAR(3),
    NUMDOC_IMPORT_EMP         VARCHAR(15),
    NUM_ACDRAW_IMPORT_EMP     VARCHAR(20),
    CONSTRAINT PK_ENTRADAMP PRIMARY KEY (FILIAL_EMP, FORNEC_EMP, DOCTO_EMP, SERIE_EMP, ITEM_EMP, SEQ_EMP)
);
CREATE INDEX IX_ENTRADAMP_DATA ON ENTRADAMP (FILIAL_EMP, DATA_EMP);

/* Older product lines of incoming invoices (used when an invoice has no
   ENTRADAMP line); one row per item and size. */
CREATE TABLE ENTRADAPROD (
    FILIAL_EP       INTEGER NOT NULL,
    FORNEC_EP       INTEGER NOT NULL,
    DOCTO_EP        INTEGER NOT NULL,
    SERIE_EP        VARCHAR(5) NOT NULL,
    ITEM_EP         INTEGER NOT NULL,
    SEQ_EP          INTEGER NOT NULL,
    PROD_EP         VARCHAR(8),
    PADRONIZ_EP     VARCHAR(5),
    TAMANHO_EP      VARCHAR(5),
    QTDE_EP         NUMERIC(15,4),
    PRECO_EP        NUMERIC(15,4),
    PRREAL_EP       NUMERIC(15,2),
    PERC_DESCTO_EP  NUMERIC(9,4),
    CFOP_EP         VARCHAR(5),
    CST_EP          VARCHAR(3),
    BICM_EP         NUMERIC(15,2),
    ALIQICM_EP      NUMERIC(9,4),
    VRICM_EP        NUMERIC(15,2),
    CST_IPI_EP      VARCHAR(2),
    BASEIPI_EP      NUMERIC(15,2),
    ALIQIPI_EP      NUMERIC(9,4),
    VRIPI_EP        NUMERIC(15,2),
    CST_PIS_EP      VARCHAR(2),
    CST_COFINS_EP   VARCHAR(2),
    ALIQ_PIS_EP     NUMERIC(9,4),
    ALIQ_COFINS_EP  NUMERIC(9,4),
    VALOR_PIS_EP    NUMERIC(15,2),
    VALOR_COFINS_EP NUMERIC(15,2),
    CONSTRAINT PK_ENTRADAPROD PRIMARY KEY (FILIAL_EP, FORNEC_EP, DOCTO_EP, SERIE_EP, ITEM_EP, SEQ_EP)
);

/* ------------------------------------------- complementary information */

/* Complementary texts of invoices; outgoing invoices have FORNEC_IC 0.
   TIPO_REG_IC names the register the text belongs to ('C110', 'C195'). */
CREATE TABLE INFCOMPL_NF (
    FILIAL_IC     INTEGER NOT NULL,
    FORNEC_IC     INTEGER NOT NULL,
    DOCTO_IC      INTEGER NOT NULL,
    SERIE_IC      VARCHAR(5) NOT NULL,
    COD_INF_IC    VARCHAR(6) NOT NULL,
    TIPO_REG_IC   VARCHAR(4),
    TXT_COMPL_IC  BLOB SUB_TYPE TEXT,
    CONSTRAINT PK_INFCOMPL_NF PRIMARY KEY (FILIAL_IC, FORNEC_IC, DOCTO_IC, SERIE_IC, COD_INF_IC)
);

CREATE TABLE INFCOMPL_NF_AJUSTES (
    FILIAL_AJ       INTEGER NOT NULL,
    FORNEC_AJ       INTEGER NOT NULL,
    DOCTO_AJ        INTEGER NOT NULL,
    SERIE_AJ        VARCHAR(5) NOT NULL,
    SEQ_AJ          INTEGER NOT NULL,
    COD_INF_AJ      VARCHAR(6),
    COD_AJUSTE_AJ   VARCHAR(10),
    DESC_COMPL_AJ   VARCHAR(255),
    COD_ITEM_AJ     VARCHAR(60),
    VL_BC_ICMS_AJ   NUMERIC(15,2),
    ALIQ_ICMS_AJ    NUMERIC(9,4),
    VL_ICMS_AJ      NUMERIC(15,2),
    VL_OUTROS_AJ    NUMERIC(15,2),
    CONSTRAINT PK_INFCOMPL_NF_AJUSTES PRIMARY KEY (FILIAL_AJ, FORNEC_AJ, DOCTO_AJ, SERIE_AJ, SEQ_AJ)
);

/* --------------------------------------------------------------- finance */

/* Payable and receivable titles (instalments of a document). */
CREATE TABLE TITULO (
    FILIAL_TI     INTEGER NOT NULL,
    CLIFORREP_TI  VARCHAR(1) NOT NULL,
    FORNEC_TI     INTEGER NOT NULL,
    NUM_TI        INTEGER NOT NULL,
    PARCELA_TI    INTEGER NOT NULL,
    EMISSAO_TI    DATE,
    VENCTO_TI     DATE,
    VALOR_TI      NUMERIC(15,2),
    CONSTRAINT PK_TITULO PRIMARY KEY (FILIAL_TI, CLIFORREP_TI, FORNEC_TI, NUM_TI, PARCELA_TI)
);

/* Cost-centre allocation of a payable document, with its account. */
CREATE TABLE CCUSTO (
    ID_CC         INTEGER NOT NULL,
    FILIAL_CC     INTEGER,
    FORNEC_CC     INTEGER,
    NUMDUP_CC     INTEGER,
    CCUSTO_CC     VARCHAR(10),
    CODCONTAB_CC  VARCHAR(20),
    VALOR_CC      NUMERIC(15,2),
    CONSTRAINT PK_CCUSTO PRIMARY KEY (ID_CC)
);
CREATE INDEX IX_CCUSTO_DUPLICATA ON CCUSTO (NUMDUP_CC, FORNEC_CC, FILIAL_CC);

/* ------------------------------------------ the generator's own objects */

CREATE TABLE SPED_EFD (
    CHAVE_SE         INTEGER NOT NULL,
    ORDEM_SE         INTEGER NOT NULL,
    COD_REG_SE       VARCHAR(10),
    CONTEUDO_SE      BLOB SUB_TYPE TEXT,
    CHAVE_AGRUP_SE   VARCHAR(20),
    DATA_GERACAO_SE  TIMESTAMP NOT NULL,
    CONSTRAINT PK_SPED_EFD PRIMARY KEY (CHAVE_SE, ORDEM_SE)
);
CREATE INDEX IX_SPED_EFD_REG ON SPED_EFD (CHAVE_SE, COD_REG_SE, CHAVE_AGRUP_SE);
CREATE INDEX IX_SPED_EFD_DATA ON SPED_EFD (DATA_GERACAO_SE);

CREATE SEQUENCE SPED_EFD_CHAVE;
CREATE SEQUENCE ID_PROD_ITEM_ESTOQUE;

COMMIT;
