"""Writes the assembled catalogue tables (10_*.sql to 16_*.sql).

The .sql files are the sources the build uses; this script is how their rows
were put together, kept so that a change to a rule can be carried through
all the rows it touches. Run it with python3 from any folder.
"""
import os
import datetime
OUT=os.path.dirname(os.path.abspath(__file__))+'/'
HEAD="""-- Assembled for this build. Only this table's size, structure and a few
-- example rows are fixed; the other rows were written to agree with the
-- built-in card and I/O type catalogue, the shipped templates, the firmware
-- and capture rules and the worked examples of the configuration tool.
"""
def q(v):
    if v is None: return 'NULL'
    if isinstance(v,(int,float)): return repr(v)
    return "'"+str(v).replace("'","''")+"'"
def insert(f,table,cols,rows):
    f.write('INSERT INTO %s (%s) VALUES\n'%(table,', '.join(cols)))
    f.write(',\n'.join(' ('+', '.join(q(v) for v in r)+')' for r in rows)+';\n\n')

IOT={'AI':1,'AO':2,'DI':3,'DO':4,'II':5,'SCRIPT':6,'SER_ARRAY':7,'VIRT_AVE':8,'VIRT_AVE_TIMED':9,'VIRT_ET':10,'VIRT_MAX':11,'VIRT_TIME_ABOVE':12,'VIRT_TOTAL':13,'CONTROLLER':14,'DRILLDOWN':15,'INFORMATION':16,'ZerulTable':17,'SER_IO':18}
IOV={'0':1,'1':2,'2':3,'BLOCK_READ':4,'BLOCK_WRITE':5,'ZERUL_DO':6,'SUB_READ':7,'SUB_WRITE':8,'3':9,'BLOCK_READ1':10,'BLOCK_WRITE1':11,'SUB_READ1':12,'SUB_WRITE1':13}
PN="actual addr auto_restart baud cal_lo_raw cal_lo_user clear control count desired fail_level flags function good_level hold last_error low_level minimum_flow no_flow_alarm nominal_flow period port_cfg pre_sample priming_alarm priming_time protocol pullup restart restart_delay sample_rate script sense size slave_addr start_stop state status stop_delay tarHumid tarSolar tarTemp tarWind target target_desired target_ext_manual target_float_switch_min target_flow_rate target_over_load target_pump_active threshold timestamp value voltage warn_level cal_hi_raw cal_hi_user drilldown bitmap_sizes CtrlType avail_units any_error ZerulTable baudrate format".split()
PNID={n:i+1 for i,n in enumerate(PN)}
# data type codes of the built-in catalogue -> catalogue TypeID
CODE={0:16,1:1,2:2,3:3,4:4,5:5,6:6,7:7,8:8,9:9,10:10,11:11,12:12,13:13,14:14,15:15,16:20,17:21,18:22}
def P(spec):
    out=[]
    for item in spec.split():
        name,rest=item.split(':'); code,flag=rest.split('/')
        out.append((name,int(code),int(flag,16)))
    return out
TYPES=[
 ('DI','0',P('value:1/0x20 count:6/0x20 period:9/0x20 clear:1/0x40 cal_hi_raw:4/0xc0 cal_hi_user:5/0xc0 pullup:1/0xc0')),
 ('DI','1',P('value:1/0x20 count:6/0x20')),
 ('DI','2',P('value:1/0x20 count:6/0x20 period:6/0x20')),
 ('DI','3',P('value:1/0x20')),
 ('DO','0',P('actual:1/0x20 desired:1/0x40 flags:4/0x20 script:13/0xc0')),
 ('DO','1',P('actual:1/0x20 desired:1/0x40 flags:4/0x20')),
 ('DO','2',P('actual:1/0x20 desired:1/0x40')),
 ('DO','3',P('actual:1/0x20 desired:1/0x40')),
 ('AI','0',P('value:5/0x20 cal_hi_raw:4/0xc0 cal_hi_user:5/0xc0 cal_lo_raw:4/0xc0 cal_lo_user:5/0xc0 port_cfg:4/0xc0 voltage:2/0xc0 sample_rate:4/0xc0 pre_sample:4/0xc0')),
 ('AI','1',P('value:5/0x20 port_cfg:2/0xc0 voltage:2/0xc0 sample_rate:4/0xc0 pre_sample:4/0xc0')),
 ('AI','2',P('value:5/0x20')),
 ('AO','0',P('value:4/0x40 port_cfg:2/0xc0 voltage:2/0xc0')),
 ('II','0',P('value:4/0x20 timestamp:4/0x20')),
 ('II','1',P('value:4/0x20 state:2/0x20 timestamp:4/0x20 fail_level:2/0xc0 low_level:2/0xc0 warn_level:2/0xc0 good_level:2/0xc0')),
 ('VIRT_AVE','0',P('value:4/0x20 target:13/0xc0')),
 ('VIRT_AVE_TIMED','0',P('value:4/0x20 target:13/0xc0')),
 ('VIRT_MAX','0',P('value:4/0x20 target:13/0xc0')),
 ('VIRT_TOTAL','0',P('value:6/0x20 target:13/0xc0')),
 ('VIRT_TIME_ABOVE','0',P('value:4/0x20 target:13/0xc0 threshold:4/0xc0')),
 ('VIRT_ET','0',P('value:11/0x20 tarTemp:13/0xc0 tarHumid:13/0xc0 tarSolar:13/0xc0 tarWind:13/0xc0')),
 ('SER_ARRAY','BLOCK_WRITE',P('value:0/0x40 function:2/0xc0 size:2/0xc0 addr:4/0xc0 status:2/0x20 last_error:2/0x20 control:2/0xc0 protocol:2/0xc0 baud:2/0xc0 hold:2/0xc0 slave_addr:2/0xc0')),
 ('SER_ARRAY','BLOCK_READ',P('value:0/0x20 function:2/0xc0 size:2/0xc0 addr:4/0xc0 status:2/0x20 last_error:2/0x20 control:2/0xc0 protocol:2/0xc0 baud:2/0xc0 hold:2/0xc0 slave_addr:2/0xc0')),
 ('SER_ARRAY','SUB_WRITE',P('value:0/0x40 function:2/0xc0 size:2/0xc0 addr:4/0xc0')),
 ('SER_ARRAY','SUB_READ',P('value:0/0x20 function:2/0xc0 size:2/0xc0 addr:4/0xc0')),
 ('SCRIPT','ZERUL_DO',P('value:1/0x20 priming_alarm:1/0x20 no_flow_alarm:1/0x20 start_stop:1/0x40 restart:1/0x40 auto_restart:1/0xc0 nominal_flow:4/0xc0 minimum_flow:4/0xc0 priming_time:4/0xc0 stop_delay:4/0xc0 restart_delay:4/0xc0 target_flow_rate:4/0xc0 target_desired:2/0xc0 target_ext_manual:2/0xc0 target_over_load:2/0xc0 target_float_switch_min:2/0xc0 target_pump_active:2/0xc0')),
 ('CONTROLLER','0',P('CtrlType:2/0xc0')),
 ('DRILLDOWN','0',P('drilldown:18/0x40 bitmap_sizes:17/0x20')),
 ('INFORMATION','0',P('avail_units:16/0x20 any_error:1/0x20')),
 ('ZerulTable','0',[('ZerulTable',None,0x20)]),
 ('SER_IO','BLOCK_WRITE1',P('value:0/0x40 port_cfg:4/0xc0 voltage:2/0xc0 sample_rate:4/0xc0 pre_sample:4/0xc0 function:2/0xc0 size:2/0xc0 addr:4/0xc0 status:2/0x20 last_error:2/0x20 control:2/0xc0 protocol:2/0xc0 baudrate:2/0xc0 format:2/0xc0 slave_addr:2/0xc0')),
 ('SER_IO','BLOCK_READ1',P('value:0/0x20 port_cfg:4/0xc0 voltage:2/0xc0 sample_rate:4/0xc0 pre_sample:4/0xc0 function:2/0xc0 size:2/0xc0 addr:4/0xc0 status:2/0x20 last_error:2/0x20 control:2/0xc0 protocol:2/0xc0 baudrate:2/0xc0 format:2/0xc0 slave_addr:2/0xc0')),
 ('SER_IO','SUB_WRITE1',P('value:0/0x40 port_cfg:4/0xc0 voltage:2/0xc0 sample_rate:4/0xc0 pre_sample:4/0xc0 function:2/0xc0 size:2/0xc0 addr:4/0xc0 status:2/0x20 last_error:2/0x20')),
 ('SER_IO','SUB_READ1',P('value:0/0x20 port_cfg:4/0xc0 voltage:2/0xc0 sample_rate:4/0xc0 pre_sample:4/0xc0 function:2/0xc0 size:2/0xc0 addr:4/0xc0 status:2/0x20 last_error:2/0x20')),
 ('SER_ARRAY','BLOCK_WRITE1',P('value:0/0x40 function:2/0xc0 size:2/0xc0 addr:4/0xc0 status:2/0x20 last_error:2/0x20 control:2/0xc0 protocol:2/0xc0 baudrate:2/0xc0 format:2/0xc0 slave_addr:2/0xc0')),
 ('SER_ARRAY','BLOCK_READ1',P('value:0/0x20 function:2/0xc0 size:2/0xc0 addr:4/0xc0 status:2/0x20 last_error:2/0x20 control:2/0xc0 protocol:2/0xc0 baudrate:2/0xc0 format:2/0xc0 slave_addr:2/0xc0')),
 ('SER_ARRAY','SUB_WRITE1',P('value:0/0x40 function:2/0xc0 size:2/0xc0 addr:4/0xc0 status:2/0x20 last_error:2/0x20')),
 ('SER_ARRAY','SUB_READ1',P('value:0/0x20 function:2/0xc0 size:2/0xc0 addr:4/0xc0 status:2/0x20 last_error:2/0x20')),
]
# --- value lists
VL={}
VL['baud']=[(v,v+' baud',None,None) for v in ['1200','2400','4800','9600','19200']]
VL['baudrate']=[(v,v+' baud',None,None) for v in ['300','600','1200','2400','4800','9600','14400','19200','28800','38400','57600','76800','115200','230400']]
VL['control']=[('off','Serial transfers stopped',None,None),('on','Serial transfers running',None,None)]
VL['format']=[(f,'%s data bits, %s parity, %s stop bit%s'%(f[0],{'N':'no','E':'even','O':'odd'}[f[1]],f[2],'s' if f[2]=='2' else ''),None,None) for f in ['7N1','7N2','7E1','7E2','7O1','7O2','8N1','8N2','8E1','8E2','8O1','8O2']]
VL['function']=[('1','Read Coils',0,'R'),('2','Read Discrete Inputs',10000,'R'),('3','Read Holding Registers',40000,'R'),('4','Read Input Registers',30000,'R'),
 ('5','Write Single Coil',0,'W'),('6','Write Single Register',40000,'W'),('15','Write Multiple Coils',0,'W'),('16','Write Multiple Registers',40000,'W'),
 ('23','Read/Write Multiple Registers',40000,'RW'),('65','DFM Read Sensors',None,'R'),('66','DFM Read Status',None,'R'),('67','DFM Write Configuration',None,'W'),
 ('100','Raw Receive',None,'R'),('101','Raw Send',None,'W')]
VL['port_cfg']=[('ai4_20mA','4-20 mA current loop',None,'AI'),('ai0_5mA','0-5 mA current loop',None,'AI'),('ai0_20mA','0-20 mA current loop',None,'AI'),
 ('ai0_1V','0-1 V voltage input',None,'AI'),('ai0_5V','0-5 V voltage input',None,'AI'),('ai0_10V','0-10 V voltage input',None,'AI'),('ai0_12V','0-12 V voltage input',None,'AI'),
 ('aiOff','Input switched off',None,'AI'),('ser_rs232','RS232 serial port',None,'SER'),('ser_rs485','RS485 serial port',None,'SER')]
VL['protocol']=[('modbus','MODBUS RTU master',None,None),('dfm','DFM sensor protocol',None,None),('raw','Raw bytes',None,None)]
VL['voltage']=[(v,'Sensor supply '+v,None,None) for v in ['0V','5V','6V','8V','9V','10V','12V','15V','24V']]
valrows=[];vid={}
n=0
for pname in ['baud','baudrate','control','format','function','port_cfg','protocol','voltage']:
    for i,(v,d,off,cond) in enumerate(VL[pname]):
        n+=1; vid[(pname,v)]=n
        valrows.append((pname,v,d,n,off,i+1,{'R':'Read functions','W':'Write functions','RW':'Read and write functions','AI':'Analog inputs','SER':'Serial interfaces',None:None}[cond]))
assert len(valrows)==69
# which values apply to a type/version
def values_for(t,v,pname):
    vals=VL[pname]
    if pname=='function':
        rd = 'READ' in v
        return [x for x in vals if (x[3] in ('R','RW')) == rd or x[3]=='RW']
    if pname=='port_cfg':
        return [x for x in vals if x[3]==('SER' if t=='SER_IO' else 'AI')]
    return vals
combos=[]
for t,v,params in TYPES:
    for pname,code,flag in params:
        if pname in VL:
            if t=='AO': continue
            # Sub-block I/Os take their port from their head block.
            if t=='SER_IO' and v.startswith('SUB') and pname=='port_cfg': continue
            for x in values_for(t,v,pname):
                # The 771 "modbus" card version has no DFM support.
                if t=='SER_ARRAY' and not v.endswith('1') and x[0] in ('65','66','67','dfm'): continue
                combos.append((IOT[t],IOT[t],IOV[v],vid[(pname,x[0])]))
print('combos',len(combos))
# --- parameters
AUTOMAP={('DO','desired'):1,('DO','actual'):2,('INFORMATION','any_error'):3,('DI','value'):4,('DRILLDOWN','drilldown'):5,('DI','count'):7,('DI','period'):8,('AI','value'):9,('DRILLDOWN','bitmap_sizes'):12,('INFORMATION','avail_units'):13,('ZerulTable','ZerulTable'):14}
DEFAULTS={'voltage':'12V','port_cfg':'ai4_20mA','sample_rate':'1000','pre_sample':'500','cal_hi_raw':'4095','cal_hi_user':'1000','cal_lo_raw':'0','cal_lo_user':'0','baud':'9600','baudrate':'9600','format':'8N1','protocol':'modbus','control':'off','function':'3','size':'1','addr':'0','slave_addr':'1','hold':'0'}
UNITS={'voltage':1,'period':2,'baud':3,'baudrate':3,'sample_rate':4,'pre_sample':4,'size':5,'priming_time':2,'stop_delay':2,'restart_delay':2}
prow=[]
for t,v,params in TYPES:
    for pname,code,flag in params:
        tid = 23 if pname=='ZerulTable' else CODE[code]
        access = 2 if flag & 0x40 else 1
        storage = 2 if flag & 0x80 else 1
        d=DEFAULTS.get(pname,'0')
        if t=='SER_IO' and pname=='port_cfg': d='ser_rs485'
        if pname=='function' and 'WRITE' in v: d='16'
        if t=='AI' and v=='1' and pname=='port_cfg': d='ai4_20mA'
        if pname=='value' and code==0: d=None
        # An enumerated parameter without a value list for this type (it
        # takes its setting from elsewhere) has no default either.
        if pname in VL and not any(x[1]==IOT[t] and x[2]==IOV[v] and valrows[x[3]-1][0]==pname for x in combos): d=None
        unique = 1 if (t,pname) in (('DI','value'),('DO','desired')) else 0
        tgt=(None,None)
        if code==13:
            tgt=(IOT['SCRIPT'],PNID['script']) if pname=='script' else (IOT['AI'],PNID['value'])
        automap=AUTOMAP.get((t,pname),0)
        if pname=='value' and t in('SER_IO','SER_ARRAY'):
            w='WRITE' in v
            automap={('SER_IO',True):16,('SER_IO',False):10,('SER_ARRAY',True):6,('SER_ARRAY',False):11}[(t,w)]
        mappable = 0 if storage==2 else 1
        script = None if storage==2 else access
        dh = d
        prow.append([len(prow)+1,IOT[t],IOV[v],PNID[pname],tid,access,storage,d,unique,tgt[0],tgt[1],dh,UNITS.get(pname),script,mappable,automap])
print('params',len(prow))
assert len(prow)==204
# --- card I/Os
def cio(ct,cv,types,phys=1,rename=1,names=None):
    rows=[]
    for i,(t,v) in enumerate(types):
        name = names[i] if names else '%s%d'%(t,i+1)
        rows.append((ct,cv,i+1,IOT[t],IOV[v],name,rename,phys))
    return rows
def L(s): return [tuple(x.split('/')) for x in s.split()]
cardio=[]
cardio+=cio('753','2',L('DI/1 DI/1 DO/2'))
cardio+=cio('753','3',L('DI/2 DI/2 DO/2'))
cardio+=cio('758','0',L('DI/0 DI/0 DO/0 DO/0'))
cardio+=cio('758','1',L('DI/0 DI/0 DO/1 DO/1'))
cardio+=cio('758','2',L('DI/0 DI/0'))
cardio+=cio('758','3',L('DI/1 DI/1 DO/2 DO/2'))
cardio+=cio('758','4',L('DI/2 DI/2 DO/2 DO/2'))
cardio+=cio('776','0',L('DI/0 DI/0 DI/0 AI/0'))
cardio+=cio('782','0',L('AI/0 AI/0'))
cardio+=cio('791','0',L('AI/0 AI/0 AI/0 AI/0 AI/0'))
cardio+=cio('791','1',L('AI/1 AI/2 AI/2 AI/2 AI/2'))
cardio+=cio('794','0',L('AI/0 DI/0'),names=['Wind','Direction'])
cardio+=cio('826','0',L('DO/0 DO/0'))
cardio+=cio('826','1',L('DO/1 DO/1'))
cardio+=cio('848','0',L('DO/2 DO/2 DI/2 DI/2'))
cardio+=cio('771','modbus',L('SER_ARRAY/BLOCK_READ SER_ARRAY/BLOCK_WRITE SER_ARRAY/SUB_READ SER_ARRAY/SUB_WRITE'),phys=0,names=['BlockRead','BlockWrite','SubRead','SubWrite'])
cardio+=cio('771','serio',L('SER_ARRAY/BLOCK_READ1 SER_ARRAY/BLOCK_WRITE1 SER_ARRAY/SUB_READ1 SER_ARRAY/SUB_WRITE1 SER_IO/BLOCK_READ1 SER_IO/BLOCK_WRITE1 SER_IO/SUB_READ1 SER_IO/SUB_WRITE1'),phys=0,names=['BlockRead','BlockWrite','SubRead','SubWrite','IOBlockRead','IOBlockWrite','IOSubRead','IOSubWrite'])
cardio+=cio('769','0',L('CONTROLLER/0 DRILLDOWN/0 INFORMATION/0 ZerulTable/0'),rename=0,names=['Controller','Drilldown','Information','ZerulTable'])
cardio+=cio('731','0',L('CONTROLLER/0 DRILLDOWN/0 INFORMATION/0'),rename=0,names=['Controller','Drilldown','Information'])
cardio+=cio('742','0',L('SCRIPT/ZERUL_DO VIRT_AVE/0 VIRT_AVE_TIMED/0 VIRT_ET/0 VIRT_MAX/0 VIRT_TIME_ABOVE/0 VIRT_TOTAL/0 II/0 II/1'),phys=0,names=['Script','Average','TimedAverage','EvapoTranspiration','Maximum','TimeAbove','Total','Battery','Supply'])
cardio+=cio('797','0',L('DI/3 DI/3 DI/3 DI/3 DO/3 DO/3 DO/3 DO/3'))
print('cardio',len(cardio))
assert len(cardio)==86
# --- firmwares
def dates(start,n,step):
    d=datetime.date.fromisoformat(start)
    return [(d+datetime.timedelta(days=step*i)).isoformat() for i in range(n)]
fw=[]
def add(name,ver,date,internal,virt,script,saf):
    fw.append([len(fw)+1,name,ver,date,internal,virt,script,0,saf])
remote_versions=['2.51','2.52','2.53','2.54','2.55','2.56','2.57','2.58','2.60','2.61','2.62','2.63','2.64','2.65','2.66','2.67','2.68','2.70','2.71','2.72','2.73','2.74','2.75','2.78','2.80']
remote_dates=['2011-08-06']+dates('2011-10-12',24,61)
base_versions=['1.%02d'%i for i in range(1,26)]
base_dates=dates('2008-06-10',25,122)
dcp_versions=['3.%02d'%i for i in range(1,36)]
dcp_dates=dates('2008-07-01',35,88)
add('TavixHost','1.86','2012-05-10',1,1,1,0)
for i in range(3): add('TavixBase',base_versions[i],base_dates[i],1,0,0,0)
for i in range(6): add('TavixRemote',remote_versions[i],remote_dates[i],1,0,0,1)
for i in range(7): add('TavixDCP',dcp_versions[i],dcp_dates[i],1,1,1,0)
add('2-WireRTU','1.00','2009-10-01',0,0,0,0)
add('2-WireHost','1.00','2009-10-01',0,0,0,0)
add('2-WireHost','1.01','2010-03-15',0,0,0,0)
for i in range(3,25): add('TavixBase',base_versions[i],base_dates[i],1,0,0,0)
for i in range(7,35): add('TavixDCP',dcp_versions[i],dcp_dates[i],1,1,1,0)
for i in range(6,25): add('TavixRemote',remote_versions[i],remote_dates[i],1,0,0,1)
for i in range(25): add('TavixRemoteTot',remote_versions[i],remote_dates[i],1,0,0,1)
twox2=remote_versions[6:]
twox2_dates=dates('2014-07-01',19,30)
for i in range(19): add('TavixRemote2x2',twox2[i],twox2_dates[i],1,0,0,0)
for i in range(19): add('TavixRemote2x2Tot',twox2[i],twox2_dates[i],1,0,0,0)
assert len(fw)==152 and fw[0][1]=='TavixHost' and fw[4][1:3]==['TavixRemote','2.51'] and fw[17][1]=='2-WireRTU' and fw[18][1]=='2-WireHost'
# newest of each name is recommended for new units
latest={}
for r in fw: latest[r[1]]=r
for r in latest.values(): r[7]=1
from collections import Counter
print(Counter(r[1] for r in fw))
PLAT={'TavixBase':2,'TavixDCP':3,'TavixRemote':6,'TavixRemoteTot':7,'TavixRemote2x2':8,'TavixRemote2x2Tot':8}
fpc=[(r[0],PLAT[r[1]]) for r in fw if r[1] in PLAT]
print('fpc',len(fpc)); assert len(fpc)==148
# card support: DCP on platform 776 cards; remotes on their platform cards
dcp=[r for r in fw if r[1]=='TavixDCP']
# (card FactoryID, first DCP index supporting it, last index or None)
support={5:(0,None),6:(5,None),10:(0,None),1:(0,9),2:(10,24),3:(0,20),11:(0,11),12:(12,None),4:(15,None),7:(20,27),8:(28,None),9:(30,None),16:(32,None)}
fcs=[]
for i,r in enumerate(dcp):
    for card,(a,b) in sorted(support.items()):
        if i>=a and (b is None or i<=b): fcs.append((r[0],card))
for r in fw:
    if r[1]=='TavixRemote': fcs.append((r[0],13))
    if r[1]=='TavixRemoteTot': fcs.append((r[0],14))
print('fcs',len(fcs)); assert len(fcs)==274
# host parameter limits per bus: the shipped rows, as given (no comments).
# Per parameter: {bus: (default, minimum, maximum, step)}; options have no range.
ALL=[1,2,3,4,5,6]
def opt(d,buses): return {b:(d,None,None,None) for b in buses}
def rng(d,lo,hi,st,buses): return {b:(d,lo,hi,st) for b in buses}
HPB={
 1:rng('1',1,247,1,[1,3,4]),
 2:rng('0',0,247,1,[1]),
 3:opt('RS485',[1]),
 4:{1:('19200',None,None,None),3:('9600',None,None,None),4:('9600',None,None,None)},
 5:opt('None',[1,3,4]),
 6:{1:('4',0,50,1),3:('6',0,50,1),4:('6',0,50,1)},
 7:rng('10',0,600,1,[1,2,3,4]),
 9:opt('Yes',[1]),
 10:rng('0',0,255,15,ALL),
 11:rng('0',0,1008,16,ALL),
 12:opt('No',ALL), 13:opt('No',ALL), 14:opt('No',ALL), 15:opt('No',ALL), 16:opt('No',ALL),
 17:rng('2',1,7,1,[1]),
 24:rng('1',0,1,1,[1]),
 25:rng('2',0,7,1,[1,2,3,4,5]),
}
for i,d in enumerate(['0','0','1','10001','0','0']): HPB[18+i]=rng(d,0,60000,1,[1])
for pid in (26,27,28,29): HPB[pid]=rng('0',0,7680,1,[1])
hpb=[(pid,bus,(int(d) if d.isdigit() else d),None,lo,hi,st)
     for pid in sorted(HPB) for bus,(d,lo,hi,st) in sorted(HPB[pid].items())]
print('hpb',len(hpb)); assert len(hpb)==78
# template parameters
AIP=[('port_cfg','u16','W','EE'),('voltage','u8','W','EE'),('cal_lo_raw','u16','W','EE'),('cal_lo_user','s16','W','EE'),('cal_hi_raw','u16','W','EE'),('cal_hi_user','s16','W','EE'),('sample_rate','u16','W','EE'),('pre_sample','u16','W','EE')]
def aivals(kind):
    return {'420':{'port_cfg':'ai4_20mA','voltage':'12V','cal_lo_raw':'819','cal_lo_user':'0','cal_hi_raw':'4095','cal_hi_user':'1000','sample_rate':'1000','pre_sample':'500'},
            '05':{'port_cfg':'ai0_5mA','voltage':'12V','cal_lo_raw':'0','cal_lo_user':'0','cal_hi_raw':'4095','cal_hi_user':'1000','sample_rate':'1000','pre_sample':'500'},
            'v12':{'port_cfg':'ai0_12V','voltage':'12V','cal_lo_raw':'0','cal_lo_user':'0','cal_hi_raw':'4095','cal_hi_user':'1000','sample_rate':'1000','pre_sample':'100'}}[kind]
DESC={'port_cfg':'Input mode','voltage':'Sensor supply voltage','cal_lo_raw':'Raw reading at scale low','cal_lo_user':'Scaled value at scale low','cal_hi_raw':'Raw reading at scale high','cal_hi_user':'Scaled value at scale high','sample_rate':'Time between samples','pre_sample':'Sensor power-up time before a sample'}
stp=[]
for tid,kind in [(1,'420'),(2,'420'),(3,'05'),(4,'05'),(5,'v12'),(6,'v12')]:
    vals=aivals(kind)
    for p,dt,a,s in AIP: stp.append((tid,p,dt,a,s,vals[p],DESC[p]))
SERP=[('port_cfg','u16','W','EE','ser_rs485','Serial port'),('voltage','u8','W','EE','12V','Probe supply voltage'),('sample_rate','u16','W','EE','60000','Time between readings'),
 ('function','u8','W','EE','65','DFM read sensors'),('size','u8','W','EE',None,'Number of sensor values'),('addr','u16','W','EE','0','First sensor register'),('control','u8','W','EE','on','Transfers running'),
 ('protocol','u8','W','EE','dfm','DFM sensor protocol'),('baudrate','u8','W','EE','9600','Probe baud rate'),('format','u8','W','EE','8N1','Probe character format'),('slave_addr','u8','W','EE','1','Probe address')]
for tid,n in [(7,6),(8,4)]:
    for p,dt,a,s,v,d in SERP: stp.append((tid,p,dt,a,s,str(n) if p=='size' else v,d))
    for i in range(n): stp.append((tid,'value','var','R','RAM',None,'Soil moisture at sensor %d'%(i+1)))
    stp.append((tid,'status','u8','R','RAM',None,'Probe status'))
    stp.append((tid,'last_error','u8','R','RAM',None,'Last probe error'))
print('stp',len(stp)); assert len(stp)==84
# register types
enums=[(1,'Bits of datatypes',[('inEE','0x80'),('WRITE_ACCESS','0x40'),('READ_ACCESS','0x20'),('DATA_TYPE','0x1f')]),
 (2,'Data types',[(n,str(i)) for i,n in enumerate(['DT_VAR','DT_BIT','DT_U8','DT_S8','DT_U16','DT_S16','DT_U32','DT_S32','DT_UNION16','DT_UNION32','DT_F8','DT_F16','DT_F32','DT_PAR','DT_STRING','DT_ARRAY','DT_BITX256','DT_BLOCK10','DT_DRILLDOWN'])]),
 (3,'IO classes',[(n,None) for n in ['IOC_DI','IOC_DO','IOC_AI','IOC_AO','IOC_INTERNAL','IOC_VIRTUAL','IOC_SER_ARRAY','IOC_SCRIPT','IOC_SER_IO','IOC_CONTROLLER','IOC_DRILLDOWN','IOC_INFORMATION','IOC_UNIT']]),
 (4,'Card kinds',[('CK_EMPTY','0'),('CK_ABSENT','0')]+[('CK_%d'%c,str(c)) for c in [742,753,764,776,758,782,785,770,771,778,779,791,792,794,826,769,815,848]]),
 (5,'AI supply voltages',[('SUPPLY_'+v[:-1]+'V',str(i)) for i,v in enumerate(['0V','5V','6V','8V','9V','10V','12V','15V','24V'])]),
 (6,'AI operating modes',[('MODE_'+m.upper(),str(i)) for i,m in enumerate(['ai4_20mA','ai0_5mA','ai0_20mA','ai0_1V','ai0_5V','ai0_10V','ai0_12V','aiOff'])])]
enumrows=[]
for eid,title,members in enums:
    for i,(m,v) in enumerate(members): enumrows.append((eid,m,v,i+1))
print('enums',len(enumrows)); assert len(enumrows)==73
reg=[]
for eid,title,members in enums: reg.append(('enum',title,None,None,eid,None))
for t,n in [('unsigned char','u8'),('signed char','s8'),('unsigned short','u16'),('signed short','s16'),('unsigned long','u32'),('signed long','s32'),
            ('unsigned char','f8'),('unsigned short','f16'),('float','f32'),('unsigned short','par'),('unsigned short','union16'),('unsigned long','union32')]:
    reg.append(('typedef',None,t,n,None,None))
for h,v in [('DATA_TYPE_OF(b)','((b) & DATA_TYPE)'),('IS_EE(b)','(((b) & inEE) != 0)'),('IS_WRITE(b)','(((b) & WRITE_ACCESS) != 0)'),('IS_READ(b)','(((b) & READ_ACCESS) != 0)'),('CAL_M(m)','((m) * 1000L)'),('MAX_IO_PARAMS','32'),('MAX_CARD_IOS','20')]:
    reg.append(('#define',h,None,v,None,None))
def struct(kw,name,members):
    for i,(t,v) in enumerate(members): reg.append((kw,name,t,v,None,i+1))
struct('struct','io_type_desc',[('u8','param_count'),('u8','kind'),('u8','bytes'),('u8','params[32]')])
struct('struct','card_desc',[('u8','io_count'),('u8','io_types[20]')])
struct('struct','reg_param',[('u8','type_bits'),('union','param_value')])
struct('union','param_value',[('u16','word'),('u8','bytes[2]')])
UNIT0='FW_major_version:2 FW_minor_version:2 models0:2 models1:2 models2:2 models3:2 models4:2 models5:2 card_diffs:2 card_dis:2 iostruct_version:2 iostruct_revision:2 iostruct_size:4 iostruct_crc:4 cfg_crc:4 iostruct_status:2 asserts:2 id:2 net:2 capture:4 status:2 state:2 flags:4 more_flags:4 errors0:2 errors1:2 errors2:2 errors3:2 errors4:2 errors5:2 errors6:2 master:2 DropCount:4 rssi_stamp:6 rssi:3 rxrssi:3 vbatt:4 temperature:3 last_hourly_hour:2 last_hourly_date:4 timeon:4 timeoff:4 internals0:4 internals1:4 internals2:4'
CTRL='CtrlType:2 W2SId:2 W2SNet:2 SecondId:2 RS_mode:2 port_cfg:2 ctrl_flags:2 tx_delay:2 radio_checkup:2 delay_do:2 host_cfg:4 error_timeout:6 coil_offset:4 inp_offset:4 coil_offset2:4 inp_offset2:4 period_shifts:2'
CT={2:'u8',3:'s8',4:'u16',6:'u32'}
struct('struct','unit_regs',[(CT[int(x.split(':')[1])],x.split(':')[0]) for x in UNIT0.split()])
struct('struct','controller_regs',[(CT[int(x.split(':')[1])],x.split(':')[0]) for x in CTRL.split()])
def reserve(group,items):
    for name,value in items: reg.append(('RESERVE',name,group,value,None,None))
volts=['0V','5V','6V','8V','9V','10V','12V','15V','24V']
reserve('R1',[('V'+v[:-1],'%d + 0x20'%i) for i,v in enumerate(volts)])
reserve('R2',[(v,'%d + 0x20'%i) for i,v in enumerate(volts)])
reserve('R3',[('VMAX'+v[:-1],'%d + 0x40'%i) for i,v in enumerate(volts)])
reserve('R4',[('MAX_'+v,'%d + 0x40'%i) for i,v in enumerate(volts)])
reserve('R5',[(m,'%d'%i) for i,m in enumerate(['ai4_20mA','ai0_5mA','ai0_20mA','ai0_1V','ai0_5V','ai0_10V','ai0_12V','aiOff'])])
reserve('R6',[('off','0'),('on','1'),('reset','2')])
reserve('R7',[('F'+f,'%d'%i) for i,f in enumerate(['7N1','7N2','7E1','7E2','7O1','7O2','8N1','8N2','8E1','8E2','8O1','8O2'])])
reserve('R8',[('target_on','0xFFFE'),('target_off','0xFFFF')])
for grp,cid,kind,do,di,ai,unit in [('R9',0,'DIGITAL',16,8,0,None),('R10',1,'DIGITAL24',24,0,0,None),('R11',2,'ANALOG',0,0,16,None),('R12',3,'CRTU',2,4,2,64)]:
    items=[('ELGAL_'+kind,str(cid)),('ELGAL_'+kind+'_DO',str(do)),('ELGAL_'+kind+'_DI',str(di)),('ELGAL_'+kind+'_AI',str(ai))]
    if unit: items.append(('ELGAL_'+kind+'_UNIT',str(unit)))
    reserve(grp,items)
reserve('R13',[('ELGAL_EMPTY','0xFF')])
print('reg',len(reg)); assert len(reg)==176

def write(fname,title,body,head=HEAD):
    with open(OUT+fname,'w') as f:
        f.write(head+'-- '+title+'\n\n')
        body(f)
write('10_card_io.sql','The I/O positions of each card type and version, with the unit-level I/Os of the 742, 769, 731 and 797 units.',
  lambda f: insert(f,'CardIO',['CardType','CardVersion','IONumber','IOTypeID','IOVersionID','DefaultName','AllowRename','PhysicalIO'],cardio))
write('11_io_parameters.sql','The default parameters of each I/O type and version.',
  lambda f: insert(f,'IOParameters',['IOParamID','IOTypeID','IOVersionID','ParamNameID','DataTypeID','AccessID','StorageID','DefaultValue','UniqueMapAddress','TargetIOTypeID','TargetIOParamNameID','DefaultValue_H','UnitID','ScriptAccess','Mappable','AutoMapID'],prow))
def vb(f):
    insert(f,'IOValues',['ParamName','Value','Description','IOValueID','MODBUSOffset','ListOrder','Condition'],valrows)
    insert(f,'IOTypeValueCombinations',['IOTypeID_O','IOTypeID','IOVersionID','IOValueID'],combos)
write('12_value_lists.sql','The value lists of enumerated parameters and the I/O types and versions they apply to.',vb)
def fb(f):
    insert(f,'Firmwares',['FirmwareID','Name','Version','ReleaseDate','InternalIOSupport','VirtualIOSupport','ScriptSupport','NewUnitRecom','SAF'],fw)
    insert(f,'FirmwarePlatformCombinations',['FirmwareID','PlatformID'],fpc)
    insert(f,'Firmware_CardSupport',['FirmwareID','CardID'],fcs)
write('13_firmwares.sql','The firmware releases, the platform each runs on and the cards each supports.',fb)
write('14_host_param_bus.sql','Host parameter defaults and limits per bus: the shipped rows, one per parameter and\n-- bus type that has it (what the host settings dialog and new host records use).',
  lambda f: insert(f,'HostParam_Bus',['ParamID','BusTypeID','"Default"','Comment','Minimum','Maximum','Step'],hpb),head='')
write('15_template_params.sql','The parameter values of the templates shipped with the catalogue.',
  lambda f: insert(f,'SysTemplateParams',['TemplateID','ParamName','DataType','Access','Storage','Value','Description'],stp))
def rb(f):
    insert(f,'REG_IO_TYPES',['KeyWord','VarName','Type','Value','EnumID','StructOrder'],reg)
    insert(f,'REG_IO_Enums',['EnumID','Member','Value','enumOrder'],enumrows)
write('16_register_types.sql','The register-type definitions and enumerations of the generated register header.',rb)
